// A PC for the manager's tests: the vector table with a BIOS behind it
// (a timer that raises the user tick, a keyboard service over a small key
// queue), far memory for module headers, and a platform that records what
// the manager switched and released.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "alarm/resident/local_memory.h"
#include "alarm/resident/manager.h"

namespace test_support {

using namespace pingal::resident;

using MapFarBytes = LocalFarBytes;

// Fakes the machine a resident manager runs on, so its tests can steer it and see what it did.
// FakePlatform answers each platform query from a public field the test sets. It records process
// switches, code patches, the size kept resident and memory releases in other fields. Bios
// installs handlers in a shared InterruptTable and points the vectors at them, so anything hooked
// later chains into counters and a key queue. Program joins a FakePlatform and a Manager over the
// shared table and far memory, and ManagerRig builds them in member order and starts the manager
// before each test.
class FakePlatform : public ResidentPlatform {
public:
    explicit FakePlatform(uint16_t segment) : segment_(segment) {}

    uint16_t code_segment() const override { return segment_; }
    // The header lies 1000h paragraphs above the code segment at offset 100h, so a rig built with
    // segment 1000h puts it at 2000:0100.
    FarAddress module_header_address() const override { return {0x0100, uint16_t(segment_ + 0x1000)}; }
    uint16_t dos_version() const override { return version; }
    uint8_t dos_busy_count() const override { return in_dos; }
    bool critical_error_flag() const override { return critical; }
    uint16_t busy_services() const override { return services; }
    uint16_t current_process() const override { return process; }
    void set_current_process(uint16_t psp) override
    {
        // Each switch is also counted in process_sets, so a test can tell a switch back to the
        // same process from no switch at all.
        process = psp;
        ++process_sets;
    }
    FarAddress transfer_area() const override { return dta; }
    void set_transfer_area(FarAddress a) override { dta = a; }
    bool break_checking() const override { return break_on; }
    void set_break_checking(bool on) override { break_on = on; }
    // Ignores the address and length asked for and returns timer_code whole, so the test decides
    // exactly which bytes the scan sees.
    std::vector<uint8_t> code_around(FarAddress, std::size_t) const override { return timer_code; }
    void patch_code(FarAddress at, uint8_t value) override { patches.push_back({at, value}); }
    void acknowledge_key() override { ++acknowledged; }
    ProgramMemory program_memory() const override { return memory; }
    void restore_runtime_vectors() override { ++runtime_vectors_restored; }
    bool keep_resident(uint16_t paragraphs, int exit_code, std::string& why) override
    {
        // Size and exit code are recorded even when keeping fails; why is written only on failure,
        // and the result is whatever keep_succeeds holds.
        kept = paragraphs;
        kept_exit_code = exit_code;
        if (!keep_succeeds)
            why = "no terminal";
        return keep_succeeds;
    }
    // Stores the process that is current at the moment of the call, so the entries show whose
    // files were closed after any switch.
    void close_process_files() override { files_closed_of.push_back(process); }
    void release_program_memory() override { ++released; }
    void at_exit(std::function<void()> handler) override { exit_chain.push_back(std::move(handler)); }

    void run_exit_chain()
    {
        // Handlers run in reverse order of registration. Each is moved out and popped before it is
        // called, so a handler that registers another cannot disturb the one running, and the loop
        // still runs the new one because it only stops on an empty chain.
        while (!exit_chain.empty()) {
            auto h = std::move(exit_chain.back());
            exit_chain.pop_back();
            h();
        }
    }

    struct Patch {
        FarAddress at;
        uint8_t value;
    };

    uint16_t version = 0x0A14; // 10.20: no video, serial or printer guard
    uint8_t in_dos = 0;
    bool critical = false;
    uint16_t services = 0;
    uint16_t process = 0x0900; // the interrupted program's
    int process_sets = 0;
    FarAddress dta{0x0080, 0x0900};
    bool break_on = true;
    std::vector<uint8_t> timer_code;
    std::vector<Patch> patches;
    int acknowledged = 0;
    ProgramMemory memory{0x1000, 0x1200, 0x9FFF};
    int runtime_vectors_restored = 0;
    uint16_t kept = 0;
    int kept_exit_code = -1;
    bool keep_succeeds = true;
    std::vector<uint16_t> files_closed_of;
    int released = 0;
    std::vector<std::function<void()>> exit_chain;

private:
    uint16_t segment_;
};

// The BIOS and the system's handlers as they are before any program hooks
// them, at F000h.
struct Bios {
    static constexpr uint16_t SEG = 0xF000;

    explicit Bios(InterruptTable& ints) : ints_(ints)
    {
        // Counts the tick and raises 1Ch through the table with fresh registers, so whatever the
        // 1Ch vector points at by then receives the user tick.
        put(0x08, [this](pc::Regs&) {
            ++ticks;
            pc::Regs r;
            ints_.raise(0x1C, r);
        });
        put(0x09, [this](pc::Regs&) { ++keys_passed; });
        put(0x16, [this](pc::Regs& r) { keyboard_service(r); });
        put(0x28, [this](pc::Regs&) { ++idle_calls; });
        // during_disk, when set, runs inside the disk service call, letting a test act at that
        // moment.
        put(0x13, [this](pc::Regs&) {
            if (during_disk)
                during_disk();
        });
        // These vectors get handlers that do nothing, so a call chained to any of them has no
        // effect.
        for (int n : {0x02, 0x05, 0x1B, 0x1C, 0x23, 0x24, 0x25, 0x26, 0x75})
            put(uint8_t(n), [](pc::Regs&) {});
    }

    void put(uint8_t n, InterruptHandler h)
    {
        // Each handler gets its own 16-byte spot, so spots for different n never overlap: vector
        // 08h lands at F000:1080 and 1Ch at F000:11C0.
        FarAddress at{uint16_t(0x1000 + n * 16), SEG};
        ints_.place(at, std::move(h));
        ints_.set_vector(n, at);
    }

    // A BIOS without the enhanced functions ignores them.
    void keyboard_service(pc::Regs& r)
    {
        ++service_calls;
        uint8_t fn = r.ah();
        // With enhanced off, every function from 05h up, 10h and 11h included, returns with the
        // registers untouched; 00h and 01h always work.
        if (fn >= 0x05 && !enhanced)
            return;
        switch (fn) {
        case 0x00:
        case 0x10:
            // A key must already be queued; reading takes it out of the queue.
            r.ax = keys.front();
            keys.pop_front();
            break;
        case 0x01:
        case 0x11:
            // The hook runs before the queue is looked at, so a test can add or remove keys at the
            // moment the question is asked.
            if (before_key_question)
                before_key_question();
            // ZF set means no key. A waiting key is copied to AX but stays in the queue for a
            // later read.
            r.zf = keys.empty();
            if (!r.zf)
                r.ax = keys.front();
            break;
        case 0x05:
            // The stored key goes behind any keys already waiting.
            keys.push_back(r.cx);
            break;
        default:
            break;
        }
    }

    InterruptTable& ints_;
    int ticks = 0;
    int keys_passed = 0;
    int idle_calls = 0;
    int service_calls = 0;
    bool enhanced = false;
    std::deque<uint16_t> keys;
    std::function<void()> before_key_question;
    std::function<void()> during_disk;
};

} // namespace test_support

namespace test_support {

constexpr uint16_t PINGAL_SEG = 0x1000; // PINGAL's process and code
constexpr uint16_t ALT_B = 0x0830;
constexpr pc::KeyEvent ALT_B_PRESS{0x3000, pc::shift::ALT};

// One program built with the manager, started on the shared PC.
struct Program {
    FakePlatform platform;
    Manager manager;

    Program(InterruptTable& ints, FarBytes& far, uint16_t seg)
        : platform(seg), manager(ints, far, platform)
    {
        // The program's own segment also becomes the current process and the segment of the
        // transfer area, so the program is current while it starts.
        platform.process = seg;
        platform.dta = {0x0080, seg};
    }
    std::optional<StartFailure> start()
    {
        // The hook table is initialised before the manager itself. An empty result means the start
        // succeeded, which is why tests assert it false.
        manager.hook_table_init();
        return manager.manager_init();
    }
};

// PINGAL's manager started and taking requests, with the interrupted
// program's context in place.
struct ManagerRig : ::testing::Test {
    // Members are built in declaration order: table, then BIOS vectors, then the program. The
    // manager is therefore created over a table that already holds the BIOS handlers.
    InterruptTable ints;
    Bios bios{ints};
    MapFarBytes far;
    Program pingal{ints, far, PINGAL_SEG};
    FakePlatform& platform = pingal.platform;
    Manager& m = pingal.manager;
    std::vector<std::string> log;

    void SetUp() override
    {
        // An ASSERT inside SetUp ends SetUp on failure and the test body does not run.
        ASSERT_FALSE(pingal.start());
        m.enable_requests();
        // After a start made as PINGAL itself, process and transfer area go back to the
        // FakePlatform defaults at 0900h.
        platform.process = 0x0900;
        platform.dta = {0x0080, 0x0900};
    }

    uint8_t add_proc(const std::string& name)
    {
        // A failed registration is reported by EXPECT_TRUE and the test goes on with whatever is
        // in h, which starts at 0.
        uint8_t h = 0;
        EXPECT_TRUE(m.register_proc(h, [this, name] { log.push_back(name); }));
        return h;
    }
    void add_hot_key(uint16_t key_word, const std::string& name, bool uses_dos = true)
    {
        // On failure, ASSERT_TRUE in a void helper leaves only this helper; the calling test
        // continues.
        ASSERT_TRUE(m.define_hot_key(key_word, [this, name] { log.push_back(name); }, uses_dos));
    }
    using Log = std::vector<std::string>;
};

} // namespace test_support
