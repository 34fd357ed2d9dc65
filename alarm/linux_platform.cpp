// The manager's platform on Linux: shared segments for far memory, the
// module query across hosts, and the session that staying resident starts.
#include "alarm/linux_platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <unistd.h>

#include "alarm/alarm_box.h"
#include "alarm/outside_text.h"
#include "platform/machine.h"
#include "platform/resident/notify_command.h"

namespace pingal::linux_host {

namespace {

constexpr uint16_t FIRST_SEGMENT = 0x1000;
constexpr long SEGMENT_PAIRS = 0x3C00;
constexpr uint8_t KEYBOARD_SERVICE = 0x16;
constexpr uint8_t KEY_WAITING = 0x01;
constexpr uint8_t KEY_WAITING_ENHANCED = 0x11;
constexpr uint8_t TIMER = 0x08;

// A program killed outright leaves its segments behind: they are not
// taken for a live program's.
bool alive(long pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

struct LiveSegment {
    long pid;
    pc::resident::SharedSegment segment;
};

// Segment `segment` of each of the user's live programs, found by name.
std::vector<LiveSegment> live_segments(uint16_t segment)
{
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%04X", unsigned(segment));
    std::string prefix = "qc-" + std::to_string(getuid()) + "-";
    std::vector<LiveSegment> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !name.ends_with(suffix))
            continue;
        long pid = std::atol(name.c_str() + prefix.size());
        if (pid <= 0 || !alive(pid))
            continue;
        if (auto seg = pc::resident::SharedSegment::open("/" + name))
            found.push_back({pid, std::move(*seg)});
    }
    return found;
}

// Segment `segment` of any of the user's live programs.
std::optional<pc::resident::SharedSegment> open_any(uint16_t segment)
{
    std::vector<LiveSegment> found = live_segments(segment);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front().segment);
}

} // namespace

void remove_stale_segments()
{
    std::string prefix = "qc-" + std::to_string(getuid()) + "-";
    std::error_code ec;
    std::vector<std::string> stale;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        long pid = std::atol(name.c_str() + prefix.size());
        if (pid > 0 && !alive(pid))
            stale.push_back("/" + name);
    }
    for (const auto& name : stale)
        shm_unlink(name.c_str());
}

std::vector<long> parse_hosts(const char* value)
{
    std::vector<long> pids;
    if (!value)
        return pids;
    std::string_view v(value);
    while (!v.empty()) {
        std::size_t end = v.find(':');
        std::string part(v.substr(0, end));
        char* stop = nullptr;
        long pid = std::strtol(part.c_str(), &stop, 10);
        if (pid > 0 && stop && *stop == '\0')
            pids.push_back(pid);
        if (end == std::string_view::npos)
            break;
        v.remove_prefix(end + 1);
    }
    return pids;
}

std::string hosts_with(const char* value, long pid)
{
    std::string out = std::to_string(pid);
    for (long p : parse_hosts(value))
        out += ":" + std::to_string(p);
    return out;
}

Layout Layout::of(long pid)
{
    auto base = uint16_t(FIRST_SEGMENT + (pid % SEGMENT_PAIRS) * 4);
    return {base, uint16_t(base + 1)};
}

// ---- far memory ---------------------------------------------------------

void SegmentMemory::create(uint16_t segment, std::size_t size)
{
    own_.erase(segment);
    own_.emplace(segment, pc::resident::SharedSegment::create(
                              pc::resident::segment_name(long(getpid()), segment), size));
}

void SegmentMemory::release_own()
{
    own_.clear();
}

std::span<uint8_t> SegmentMemory::own(uint16_t segment)
{
    auto it = own_.find(segment);
    return it == own_.end() ? std::span<uint8_t>{} : it->second.bytes();
}

std::span<uint8_t> SegmentMemory::find(uint16_t segment) const
{
    if (auto it = own_.find(segment); it != own_.end())
        return const_cast<pc::resident::SharedSegment&>(it->second).bytes();
    if (auto it = others_.find(segment); it != others_.end())
        return it->second.bytes();
    std::optional<pc::resident::SharedSegment> seg;
    for (long pid : hosts_)
        if ((seg = pc::resident::SharedSegment::open(pc::resident::segment_name(pid, segment))))
            break;
    if (!seg)
        seg = open_any(segment);
    if (!seg)
        return {};
    return others_.emplace(segment, std::move(*seg)).first->second.bytes();
}

uint8_t SegmentMemory::read(resident::FarAddress at) const
{
    auto bytes = find(at.segment);
    return at.offset < bytes.size() ? bytes[at.offset] : 0;
}

void SegmentMemory::write(resident::FarAddress at, uint8_t value)
{
    auto bytes = find(at.segment);
    if (at.offset < bytes.size())
        bytes[at.offset] = value;
}

void SegmentMemory::write(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        write(resident::FarAddress{uint16_t(offset + i), segment}, bytes[i]);
}

// ---- the BIOS and the hosts' module query -------------------------------

bool ask_hosts(SegmentMemory& mem, pc::Regs& r)
{
    for (long pid : mem.hosts()) {
        if (!alive(pid))
            continue;
        Layout l = Layout::of(pid);
        // Opened afresh each time: a host that unloaded has removed it.
        auto seg = pc::resident::SharedSegment::open(pc::resident::segment_name(pid, l.program_segment));
        if (!seg || seg->bytes().size() < PROGRAM_SEGMENT_SIZE)
            continue;
        auto b = seg->bytes();
        if (uint16_t(b[0] | (b[1] << 8)) != ANSWERING)
            continue;
        // The newest header has no next, as the answering program makes sure.
        std::size_t next = l.header().offset + resident::header_field::NEXT;
        for (std::size_t i = 0; i < 4; ++i)
            b[next + i] = 0;
        r.ax = resident::MODULE_ANSWER;
        r.es = l.header().segment;
        r.di = l.header().offset;
        return true;
    }
    return false;
}

void install_bios(resident::InterruptTable& ints, SegmentMemory& mem)
{
    auto put = [&ints](uint8_t n, resident::InterruptHandler h) {
        resident::FarAddress at{uint16_t(0x1000 + n * 16), 0xF000};
        ints.place(at, std::move(h));
        ints.set_vector(n, at);
    };
    put(TIMER, [&ints](pc::Regs&) {
        pc::Regs r;
        ints.raise(resident::vec::USER_TICK, r);
    });
    // Keys reach the child by the session; the resident program only ever
    // asks whether one is waiting, and none is for it.
    put(KEYBOARD_SERVICE, [&mem](pc::Regs& r) {
        if (r.ax == resident::MODULE_QUERY) {
            ask_hosts(mem, r);
            return;
        }
        if (r.ah() == KEY_WAITING || r.ah() == KEY_WAITING_ENHANCED)
            r.zf = true;
    });
    for (int n : {0x02, 0x05, 0x09, 0x13, 0x1B, 0x1C, 0x23, 0x24, 0x25, 0x26, 0x28, 0x75})
        put(uint8_t(n), [](pc::Regs&) {});
}

// ---- the machine's host ------------------------------------------------

void SessionHost::present(pc::Machine& m)
{
    if (session_)
        session_->present(m);
}

void SessionHost::wait_input(pc::Machine& m, int timeout_ms)
{
    if (session_)
        session_->wait_input(m, timeout_ms);
}

void SessionHost::bell()
{
    if (session_)
        session_->bell();
}

void SessionHost::tone(unsigned hz)
{
    if (session_)
        session_->tone(hz);
}

void SessionHost::suspend()
{
    if (session_)
        session_->suspend();
}

void SessionHost::resume(pc::Machine& m)
{
    if (session_)
        session_->resume(m);
}

// ---- staying resident ---------------------------------------------------

ResidentHost::ResidentHost(pc::Machine& m, SessionHost& host, SegmentMemory& mem,
                           PingalState& state, Layout layout, HostingOptions options)
    : m_(m), host_(host), mem_(mem), state_(state), layout_(layout), options_(std::move(options))
{
}

resident::PlainPlatformHooks ResidentHost::hooks()
{
    resident::PlainPlatformHooks h;
    h.busy_services = [this]() -> uint16_t {
        // The child's output caught mid-sequence is a screen being written.
        return session_ && session_->busy() ? resident::busy::VIDEO : 0;
    };
    h.keep_resident = [this](int, std::string& why) { return keep_resident(why); };
    h.release = [this] { release(); };
    h.run_procedure = [this](const std::function<void()>& run) { return run_procedure(run); };
    h.at_exit = [this](std::function<void()> handler) { m_.at_exit(std::move(handler)); };
    return h;
}

bool ResidentHost::keep_resident(std::string& why)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        why = "standard input and output must be a terminal to host a session";
        return false;
    }
    pc::resident::SessionOptions o;
    o.argv = options_.argv;
    o.colour = options_.colour;
    o.utf8 = options_.utf8;
    o.shown_before = shown_before_;
    o.environment.emplace_back(HOSTS_VARIABLE,
                               hosts_with(std::getenv(HOSTS_VARIABLE), long(getpid())));
    try {
        session_ = std::make_unique<pc::resident::Session>(std::move(o));
    } catch (const std::system_error& e) {
        why = std::string("cannot start the session: ") + e.what();
        return false;
    }
    if (manager_ && manager_->modules().registered())
        mem_.write_word(layout_.answer_word(), ANSWERING);
    host_.attach(session_.get());
    session_->bind(m_);
    session_->set_events({[this] { on_tick(); }, [this](const pc::KeyEvent& k) { return on_key(k); },
                          [this] { mem_.release_own(); }}); // killed: no names left behind
    resident_ = !released_;

    struct Detach {
        ResidentHost& h;
        ~Detach()
        {
            h.resident_ = false;
            h.host_.attach(nullptr);
            h.session_.reset(); // the terminal is given back here
        }
    } detach{*this};
    child_exit_code_ = session_->run();
    return true;
}

// After an unload the session goes on as a plain relay: no tick, no hot
// key, and nothing left for another program to find.
void ResidentHost::release()
{
    resident_ = false;
    released_ = true;
    if (!mem_.own(layout_.program_segment).empty())
        mem_.write_word(layout_.answer_word(), 0);
    mem_.release_own();
}

bool ResidentHost::run_procedure(const std::function<void()>& run)
{
    if (!session_) {
        run();
        return true;
    }
    // Whichever request runs, the hot key's or one that took its place,
    // the hot key is answered: by a box, or by a beep when none can come.
    bool hot_key = std::exchange(hot_key_waits_, false);
    if (session_->run_resident(run))
        return true;
    if (hot_key)
        session_->bell();
    return false;
}

void ResidentHost::on_tick()
{
    if (resident_ && manager_) {
        manager_->on_timer_tick();
        // A quiet child waits for the user: the moment a program asks the
        // keyboard whether a key is there.
        if (resident_ && !session_->in_resident() && session_->idle())
            manager_->on_keyboard_wait();
    }
    follow_request();
}

bool ResidentHost::on_key(const pc::KeyEvent& key)
{
    if (!resident_ || !manager_)
        return false;
    bool had_request = manager_->request_count() != 0;
    bool taken = manager_->on_key(key);
    if (taken && !had_request && manager_->request_count() != 0)
        hot_key_waits_ = true;
    follow_request();
    return taken;
}

// While a request waits, the child's output stops at its next point
// between sequences, so that the next tick finds a safe moment however
// much the child writes. A hot key whose request is over without a box
// (the child stuck inside a sequence) beeps rather than vanish.
void ResidentHost::follow_request()
{
    if (!session_)
        return;
    bool waiting = resident_ && manager_ && manager_->request_count() != 0;
    if (waiting) {
        session_->hold_output();
        return;
    }
    session_->release_output();
    if (hot_key_waits_) {
        hot_key_waits_ = false;
        session_->bell();
    }
}

void ResidentHost::alarm_rang(const Alarm& alarm)
{
    if (session_) {
        std::string bytes = pc::resident::desktop_notice(
            options_.notice_route, options_.notice_forms, "Pingal",
            notice_text(alarm, state_.department_mode), options_.utf8);
        if (!bytes.empty())
            session_->write_between_sequences(bytes);
    }
    if (options_.notify_program)
        pc::resident::start_detached(
            *options_.notify_program,
            {{"PINGAL_TIME", clock_text(alarm.time)},
             {"PINGAL_EVENT", to_outside(alarm.event, options_.utf8)},
             {"PINGAL_TAG", to_outside(alarm.tag, options_.utf8)}});
}

// ---- the shared block -----------------------------------------------------

std::span<uint8_t> SegmentLink::block()
{
    auto bytes = bytes_();
    if (bytes.size() < std::size_t(offset_) + BLOCK_SIZE)
        return {};
    return bytes.subspan(offset_, BLOCK_SIZE);
}

void SegmentLink::pull(SharedBlock& b)
{
    auto bytes = block();
    if (bytes.empty())
        return;
    SharedBlock now = decode_block(bytes);
    // The mirror fields belong to the program that registered a mirror.
    b.mirror_segment = now.mirror_segment;
    b.mirror_offset = now.mirror_offset;
    b.table = now.table;
}

void SegmentLink::push(const SharedBlock& b)
{
    auto bytes = block();
    if (bytes.empty())
        return;
    auto encoded = encode_block(b);
    std::copy(encoded.begin() + 4, encoded.end(), bytes.begin() + 4);
}

void SegmentLink::lock()
{
    held_.emplace(lock_name_);
}

void SegmentLink::unlock()
{
    held_.reset();
}

std::optional<pc::resident::SharedSegment> find_block_segment(uint16_t segment)
{
    struct stat here {};
    bool know_here = ::stat(".", &here) == 0;
    std::vector<LiveSegment> found = live_segments(segment);
    std::optional<pc::resident::SharedSegment> untold;
    for (LiveSegment& live : found) {
        // A PINGAL keeps its home as its working directory.
        struct stat there {};
        std::string cwd = "/proc/" + std::to_string(live.pid) + "/cwd";
        if (!know_here || ::stat(cwd.c_str(), &there) != 0) {
            untold = std::move(live.segment);
            continue;
        }
        if (there.st_dev == here.st_dev && there.st_ino == here.st_ino)
            return std::move(live.segment);
    }
    // A PINGAL of another directory that happens to have that number is
    // not ours to change; one whose home cannot be told is taken when it
    // is the only one.
    if (found.size() == 1 && untold)
        return untold;
    return std::nullopt;
}

} // namespace pingal::linux_host
