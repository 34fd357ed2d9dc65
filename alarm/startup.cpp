// PINGAL's start-up, step by step in its fixed order: a refused
// installation ends before anything is left behind, because the end
// handlers take the module header out of the chain and unhook the vectors.
#include "alarm/startup.h"

#include <cctype>

#include "alarm/alarm_box.h"
#include "alarm/clock_watch.h"
#include "alarm/popup.h"
#include "platform/dos.h"

namespace pingal {

namespace {

constexpr const char* PRESS_LINE = "Press ALT-B to examine today's alarm que or to set a new alarm";
constexpr const char* CHIME_LINE =
    "For recurring (half-)hourly chimes, install \"pingal half\" or \"pingal hour\"";
constexpr std::size_t PRESS_WIDTH = 72;
constexpr std::size_t CHIME_WIDTH = 77;

std::string right_aligned(std::string text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Step 1: nothing is due, no mirror yet, the clock read afresh.
void initial_state(PingalState& s, pc::Machine& m)
{
    s.block.mirror_segment = 0;
    s.popup_active = false;
    sync_tick_counter(m);
    s.employee_abbreviations = Abbreviations{};
    clear_alarms(s.table());
    s.today_stamp = day_stamp(m.clock().now());
    s.clock_now = read_clock(m);
    s.last_check = initial_last_check(s.clock_now);
}

// Steps 9 to 12: the manager takes over the module entry, both procedures,
// the tick and the hot key. Nothing, or the message to end with.
std::optional<std::string> install(resident::Manager& manager, ProcedureContext& ctx)
{
    manager.register_module(MODULE_ID);
    if (!manager.register_proc(ctx.state.ring_handle, [&ctx] { alarm_procedure(ctx); }))
        return "";
    auto tick = [&manager, &ctx](pc::Regs& r) {
        watch_block(ctx);
        tick_routine(ctx.state, ctx.con.machine(), ctx.manager);
        manager.hooks().chain_to_previous(TICK_HOOK_SLOT, r);
    };
    if (!manager.hooks().hook_vector(tick, TICK_HOOK_SLOT, USER_TICK))
        return "";
    // The pop-up reads and writes ALARM.DAT: it uses DOS.
    if (!manager.define_hot_key(POPUP_HOT_KEY, [&ctx] { popup_procedure(ctx); }, true))
        return "Can't install Pingal";
    return std::nullopt;
}

// Step 13: other programs find the block through PINGAL.DAT.
void publish_block_address(ProcedureContext& ctx, resident::FarAddress block_at)
{
    PingalState& s = ctx.state;
    s.block.identification = MODULE_ID;
    s.block.block_segment = block_at.segment;
    s.block.block_offset = block_at.offset;
    publish_table(ctx);
    write_pingal_dat(block_at.segment, block_at.offset);
}

// Step 16: today's table, or an empty one. A table of another day is
// dropped in memory only; the file keeps it until the first change.
void load_alarms(PingalState& s)
{
    if (auto record = read_alarm_file()) {
        s.table() = *record;
        if (s.table().date_stamp != s.today_stamp)
            clear_alarms(s.table());
        return;
    }
    clear_alarms(s.table());
    s.table().date_stamp = s.today_stamp;
    create_alarm_file(s.table());
}

} // namespace

std::string command_tail(std::span<char* const> args)
{
    std::string tail;
    for (char* a : args) {
        if (std::string_view(a) == "--")
            break;
        if (!tail.empty())
            tail += ' ';
        tail += a;
    }
    return tail;
}

std::vector<std::string> hosted_command(std::span<char* const> args)
{
    std::vector<std::string> argv;
    bool after = false;
    for (char* a : args) {
        if (after)
            argv.emplace_back(a);
        else if (std::string_view(a) == "--")
            after = true;
    }
    return argv;
}

std::vector<std::string> tail_words(std::string_view tail)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : tail) {
        if (static_cast<unsigned char>(c) <= ' ') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

void apply_command_line(PingalState& s, std::string_view tail)
{
    auto words = tail_words(tail);
    if (!words.empty()) {
        std::string first = upper(words[0].substr(0, CHIME_WORD_MAX));
        if (first == "HOUR") {
            s.hourly_chime = true;
        } else if (first == "HALF") {
            s.half_hourly_chime = true;
            s.hourly_chime = true;
        }
    }
    if (words.size() >= 2 && words[1].size() >= 2)
        s.beep_frequency = uint16_t(number_of(words[1]));
}

std::vector<UsageLine> usage_text()
{
    return {
        {" "},
        {""},
        {right_aligned(PRESS_LINE, PRESS_WIDTH), true},
        {right_aligned(CHIME_LINE, CHIME_WIDTH)},
        {""},
        {""},
        {"   Pingal will hold up to 20 alarms for the current day. To set alarms for fu-"},
        {"ture days, you need the complete scheduling power of Quillon."},
        {"   Though designed as an accessory for Quillon, Pingal may be used by itself."},
        {""},
        {"   To unload Pingal from memory, enter \"X\" for a new alarm time."},
        {""},
        {""},
    };
}

StartupResult start_pingal(resident::Manager& manager, ProcedureContext& ctx,
                           std::string_view tail, resident::FarAddress block_at,
                           StartupOutput& out)
{
    PingalState& s = ctx.state;
    manager.hook_table_init();
    if (auto failure = manager.manager_init()) {
        out.line(failure->message);
        return {failure->exit_code, false};
    }

    initial_state(s, ctx.con.machine());
    apply_command_line(s, tail);
    s.tag_label = s.department_mode ? "Department" : "Employee";
    if (manager.sidekick_found()) {
        out.line("Pingal can't be loaded after SideKick");
        return {1, false};
    }
    if (manager.module_installed(MODULE_ID)) {
        out.line("Pingal can't be loaded a second time");
        return {1, false};
    }
    out.usage(usage_text());

    // The whole path: a path cut short would send every save elsewhere.
    s.home_dir = pc::dos::current_dir();
    s.employee_abbreviations = read_employee_abbreviations();

    if (auto refusal = install(manager, ctx)) {
        out.line(*refusal);
        return {1, false};
    }
    publish_block_address(ctx, block_at);
    manager.enable_requests();
    load_alarms(s);
    publish_table(ctx); // the block holds the table from here on

    if (manager.go_resident(uint16_t(manager.resident_size() + EXTRA_PARAGRAPHS), 0))
        return {0, true};
    // Staying resident is what the user started PINGAL for: failing to is
    // reported, not passed off as success.
    out.error(manager.resident_refusal());
    return {1, false};
}

} // namespace pingal
