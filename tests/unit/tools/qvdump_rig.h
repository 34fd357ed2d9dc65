// Runs the built qvdump on files written into a scratch directory and
// keeps its exit code, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tools_test {

// Holds what one run of qvdump left behind; code stays -1 unless the process exited normally, so a
// run ended by a signal also reads as -1.
struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

class QvdumpRig {
public:
    // The directory name joins two random_device values in decimal, so rigs made side by side get
    // different directories; it is created at once, parents included.
    QvdumpRig()
    {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("qvdump-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    ~QvdumpRig()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Copying is deleted because each copy's destructor would remove the same directory.
    QvdumpRig(const QvdumpRig&) = delete;
    QvdumpRig& operator=(const QvdumpRig&) = delete;

    // Writes a file into the scratch directory; returns its path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::path p = dir_ / name;
        // Parent directories are created, so a name may hold subdirectories such as sub/RECUR.DAF;
        // an existing file of that name is truncated.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream f(p, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

    // Builds the path without creating anything there.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs qvdump with the given arguments, in the C locale unless told.
    Result run(const std::vector<std::string>& args, const std::string& locale = "C") const
    {
        // The command runs through the shell: the locale goes in as an LC_ALL prefix, and the
        // binary and each argument are quoted so blanks and shell characters reach qvdump
        // unchanged.
        std::string cmd = "LC_ALL=" + locale + " " + quote(std::string(BIN_DIR) + "/qvdump");
        for (const std::string& a : args)
            cmd += " " + quote(a);
        // Both streams go to files in the scratch directory and are overwritten on each run, so a
        // test file named .out or .err is overwritten too.
        std::string out = (dir_ / ".out").string(), err = (dir_ / ".err").string();
        cmd += " >" + quote(out) + " 2>" + quote(err);
        int status = std::system(cmd.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

private:
    // Wraps the text in single quotes and turns each quote inside it into '\'' (close, escaped
    // quote, reopen), so it's becomes 'it'\''s'.
    static std::string quote(const std::string& s)
    {
        std::string q = "'";
        for (char c : s)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    static std::string slurp(const std::string& p)
    {
        std::ifstream f(p, std::ios::binary);
        // Reads the whole file; a file that cannot be opened gives an empty string.
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;
};

} // namespace tools_test
