// ORVAL's Alt-D on a real terminal: the command gets the keyboard's
// signals and ORVAL lives on with the text; the pause under the command's
// output looks like the status row and does not echo; and the terminal
// modes a command turns on are off again when ORVAL has the terminal back
// and after it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

const std::string ORVAL = BIN_DIR "/orval";
constexpr const char* PAUSE = "To continue, press <\u2500\u2518";

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = testing::TempDir() + "qc-orval-e2e.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::vector<std::string> rows_of(const std::string& screen)
{
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    return rows;
}

// The row that holds text, or "" when none does.
std::string row_with(const std::string& screen, const std::string& text)
{
    for (const std::string& row : rows_of(screen))
        if (row.find(text) != std::string::npos)
            return row;
    return {};
}

// The SGR sequences that open a row captured with its escapes.
std::string opening_sgr(const std::string& row)
{
    std::size_t i = 0;
    while (i < row.size() && row[i] == '\x1b') {
        const std::size_t m = row.find('m', i);
        if (m == std::string::npos)
            break;
        i = m + 1;
    }
    return row.substr(0, i);
}

// ORVAL on a new LETTER.TXT holding a line of text; the shell after it
// shows ORVAL's exit code and then echoes what it reads.
class OrvalCommand : public ::testing::Test {
protected:
    ScratchDir dir;
    std::unique_ptr<e2e::TmuxSession> s;

    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        s = std::make_unique<e2e::TmuxSession>("cd '" + dir.path() + "' && " + ORVAL
                                               + " LETTER.TXT; echo EXIT=$?; exec cat -v");
        ASSERT_TRUE(s->wait_for("Cannot find LETTER.TXT")) << s->screen();
        s->send_keys({"y"});
        ASSERT_TRUE(s->wait_for("Line 1")) << s->screen();
        s->type("kept text");
        ASSERT_TRUE(s->wait_for("kept text")) << s->screen();
    }

    // Alt-D with a command line; returns when the command has the terminal.
    void command(const std::string& line)
    {
        s->send_keys({"M-d"});
        ASSERT_TRUE(s->wait_for("DOS command:")) << s->screen();
        s->type(line);
        s->send_keys({"Enter"});
        ASSERT_TRUE(s->wait_gone("kept text")) << s->screen();
    }

    void back_in_the_editor()
    {
        s->send_keys({"Enter"});
        ASSERT_TRUE(s->wait_for("kept text")) << s->screen();
        EXPECT_EQ(s->screen().find("EXIT="), std::string::npos) << s->screen();
    }

    void end_orval()
    {
        s->send_keys({"Escape"});
        ASSERT_TRUE(s->wait_for("abandon this file")) << s->screen();
        s->send_keys({"y"});
        ASSERT_TRUE(s->wait_for("Name of file")) << s->screen();
        s->send_keys({"Enter"});
        ASSERT_TRUE(s->wait_for("EXIT=0")) << s->screen();
    }
};

TEST_F(OrvalCommand, KeyboardSignalsEndTheCommandNotOrval)
{
    for (const char* key : {"C-c", "C-\\"}) {
        SCOPED_TRACE(key);
        command("sleep 30");
        usleep(300 * 1000); // the shell has started the sleep
        s->send_keys({key});
        // Long before the sleep would have ended.
        ASSERT_TRUE(s->wait_for(PAUSE, 5000)) << s->screen();
        // At the pause Ctrl-C is no key to go on with, and no signal.
        s->send_keys({"C-c"});
        usleep(200 * 1000);
        EXPECT_EQ(s->screen().find("kept text"), std::string::npos) << s->screen();
        back_in_the_editor();
    }
    end_orval();
}

TEST_F(OrvalCommand, PauseLooksLikeTheStatusRowAndDoesNotEcho)
{
    const std::string status = row_with(s->screen(true), "Line 1");
    command("echo from the command");
    ASSERT_TRUE(s->wait_for(PAUSE)) << s->screen();
    s->type("xy");
    usleep(200 * 1000);
    const std::string screen = s->screen();
    EXPECT_NE(screen.find("from the command\n"), std::string::npos) << screen;
    EXPECT_EQ(row_with(screen, PAUSE), PAUSE) << "keys typed at the pause are not echoed";
    const std::string pause = row_with(s->screen(true), PAUSE);
    EXPECT_FALSE(opening_sgr(status).empty()) << status;
    EXPECT_EQ(opening_sgr(pause), opening_sgr(status)) << pause;
    back_in_the_editor();
}

TEST_F(OrvalCommand, ModesACommandTurnsOnAreOffAfterItAndAfterOrval)
{
    const std::string flags = "#{mouse_any_flag}#{keypad_cursor_flag}";
    command("printf '\\033[?1003h\\033[?1h\\033[?2004h'");
    ASSERT_TRUE(s->wait_for(PAUSE)) << s->screen();
    EXPECT_EQ(s->format(flags), "11");
    back_in_the_editor();
    EXPECT_EQ(s->format(flags), "00");

    // Turned on behind ORVAL's back: off again when it ends.
    const std::string tty = s->format("#{pane_tty}");
    ASSERT_EQ(std::system(("printf '\\033[?1000h\\033[?1h\\033[?2004h' > " + tty).c_str()), 0);
    ASSERT_EQ(s->format(flags), "11");
    end_orval();
    EXPECT_EQ(s->format(flags), "00");
    s->paste("PASTED", true);
    ASSERT_TRUE(s->wait_for("PASTED")) << s->screen();
    EXPECT_EQ(s->screen().find("200~"), std::string::npos) << "bracketed paste left on";
}

} // namespace
