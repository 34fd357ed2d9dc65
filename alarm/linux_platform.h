// PINGAL on Linux: the resident-program manager bound to a hosted session.
// Staying resident means running the user's shell in a pseudo-terminal;
// the session's 55 ms tick and the user's keys become the timer and
// keyboard interrupts; far addresses (the module header, the shared block,
// another program's mirror) name shared-memory segments of the user; and a
// program started inside the session reaches this one's module entry
// through an environment variable naming the hosts it runs under. An alarm
// that rings also goes to the desktop through the terminal and to the
// user's own command.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alarm/alarm_notifier.h"
#include "alarm/manager_api.h"
#include "alarm/pingal_state.h"
#include "alarm/resident/manager.h"
#include "alarm/resident/plain_platform.h"
#include "platform/resident/desktop_notice.h"
#include "platform/resident/session.h"
#include "platform/resident/shared_segment.h"

namespace pingal::linux_host {

// Removes the shared segments that programs of the user killed outright
// (a closed terminal window) could not remove themselves.
void remove_stale_segments();

// The hosts a program runs under, innermost first, as process ids joined
// by ':'.
constexpr const char* HOSTS_VARIABLE = "QC_RESIDENT_HOSTS";
std::vector<long> parse_hosts(const char* value);
std::string hosts_with(const char* value, long pid);

// Where a host keeps its far memory. Segments follow from the process id,
// so that programs of different hosts rarely share a segment number.
struct Layout {
    uint16_t program_segment; // code, and the module header
    uint16_t block_segment;   // the shared block, at offset 0

    static Layout of(long pid);
    resident::FarAddress answer_word() const { return {0x0000, program_segment}; }
    resident::FarAddress header() const { return {0x0100, program_segment}; }
    resident::FarAddress block() const { return {0x0000, block_segment}; }
};
constexpr std::size_t PROGRAM_SEGMENT_SIZE = 0x200;
// In the program segment while the host's module is registered.
constexpr uint16_t ANSWERING = 0x0F0F;

// Far memory over shared segments: this process's own, then those of the
// hosts it runs under, then any of the user's with that segment number.
// Bytes that lie in no segment read as 0 and are not written.
class SegmentMemory : public resident::FarBytes, public FarMemory {
public:
    explicit SegmentMemory(std::vector<long> hosts) : hosts_(std::move(hosts)) {}

    // Throws std::system_error when the segment cannot be made.
    void create(uint16_t segment, std::size_t size);
    void release_own();
    std::span<uint8_t> own(uint16_t segment);

    uint8_t read(resident::FarAddress at) const override;
    void write(resident::FarAddress at, uint8_t value) override;
    void write(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) override;

    const std::vector<long>& hosts() const { return hosts_; }

private:
    std::span<uint8_t> find(uint16_t segment) const;

    std::vector<long> hosts_;
    std::map<uint16_t, pc::resident::SharedSegment> own_;
    mutable std::map<uint16_t, pc::resident::SharedSegment> others_;
};

// The shared block in a segment: at `offset` of whatever bytes() gives
// (nothing once the segment is gone), locked through the segment's name.
class SegmentLink : public BlockLink {
public:
    SegmentLink(std::function<std::span<uint8_t>()> bytes, std::string lock_name,
                uint16_t offset = 0)
        : bytes_(std::move(bytes)), lock_name_(std::move(lock_name)), offset_(offset)
    {
    }
    void pull(SharedBlock& b) override;
    void push(const SharedBlock& b) override;
    void lock() override;
    void unlock() override;

private:
    std::span<uint8_t> block();

    std::function<std::span<uint8_t>()> bytes_;
    std::string lock_name_;
    uint16_t offset_;
    std::optional<pc::resident::SegmentLock> held_;
};

// The user's resident PINGAL whose block PINGAL.DAT names, as a program
// outside its session finds it: a live host's segment of that number,
// the one whose host runs in the current directory when there are more.
std::optional<pc::resident::SharedSegment> find_block_segment(uint16_t segment);

// The module query as the hosts outside this program answer it: the
// innermost host whose module is registered gives its header.
bool ask_hosts(SegmentMemory& mem, pc::Regs& r);

// The handlers in the vectors before any program hooks them.
void install_bios(resident::InterruptTable& ints, SegmentMemory& mem);

// The machine's host until the session starts, the session after.
class SessionHost : public pc::Host {
public:
    explicit SessionHost(bool colour) : colour_(colour) {}
    void attach(pc::resident::Session* s) { session_ = s; }

    void present(pc::Machine& m) override;
    void wait_input(pc::Machine& m, int timeout_ms) override;
    void bell() override;
    void tone(unsigned hz) override;
    void suspend() override;
    void resume(pc::Machine& m) override;
    bool colour() const override { return colour_; }

private:
    pc::resident::Session* session_ = nullptr;
    bool colour_;
};

struct HostingOptions {
    std::vector<std::string> argv; // empty: the user's shell
    bool colour = true;
    bool utf8 = true;
    // Where a ringing alarm goes beyond the box.
    pc::resident::NoticeRoute notice_route = pc::resident::NoticeRoute::None;
    pc::resident::NoticeForms notice_forms;
    std::optional<std::string> notify_program; // a path, run without a shell
};

// Binds one manager to the session it hosts once it stays resident.
class ResidentHost : public AlarmNotifier {
public:
    ResidentHost(pc::Machine& m, SessionHost& host, SegmentMemory& mem, PingalState& state,
                 Layout layout, HostingOptions options);

    // The platform's callbacks; the manager is given once it exists.
    resident::PlainPlatformHooks hooks();
    void set_manager(resident::Manager& manager) { manager_ = &manager; }
    // What start-up wrote to the terminal before the session.
    void set_shown_before(std::string bytes) { shown_before_ = std::move(bytes); }

    int child_exit_code() const { return child_exit_code_; }
    bool resident() const { return resident_; }

    void alarm_rang(const Alarm& alarm) override;

private:
    bool keep_resident(std::string& why);
    void release();
    bool run_procedure(const std::function<void()>& run);
    void on_tick();
    bool on_key(const pc::KeyEvent& key);
    void follow_request();

    pc::Machine& m_;
    SessionHost& host_;
    SegmentMemory& mem_;
    PingalState& state_;
    Layout layout_;
    HostingOptions options_;
    resident::Manager* manager_ = nullptr;
    std::unique_ptr<pc::resident::Session> session_;
    std::string shown_before_;
    bool resident_ = false;
    bool released_ = false;
    int child_exit_code_ = 0;
    bool hot_key_waits_ = false; // the hot key's request has not run yet
};

} // namespace pingal::linux_host
