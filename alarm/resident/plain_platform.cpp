// The manager's platform where there is no DOS underneath.
#include "alarm/resident/plain_platform.h"

namespace pingal::resident {

namespace {
// The default transfer area sits in the process segment, as DOS puts it.
constexpr uint16_t DEFAULT_DTA = 0x0080;
// Room enough that go_resident's size test always passes.
constexpr uint16_t PROGRAM_PARAGRAPHS = 0x1000;
constexpr uint16_t BLOCK_PARAGRAPHS = 0x8000;
} // namespace

PlainPlatform::PlainPlatform(uint16_t psp, FarAddress header_at, PlainPlatformHooks hooks)
    : psp_(psp), header_at_(header_at), hooks_(std::move(hooks)), process_(psp), dta_{DEFAULT_DTA, psp}
{
}

uint8_t PlainPlatform::dos_busy_count() const
{
    return hooks_.dos_busy_count ? hooks_.dos_busy_count() : 0;
}

uint16_t PlainPlatform::busy_services() const
{
    return hooks_.busy_services ? hooks_.busy_services() : 0;
}

ProgramMemory PlainPlatform::program_memory() const
{
    return {psp_, uint16_t(psp_ + PROGRAM_PARAGRAPHS - 1), uint16_t(psp_ + BLOCK_PARAGRAPHS)};
}

bool PlainPlatform::keep_resident(uint16_t, int exit_code, std::string& why)
{
    return hooks_.keep_resident ? hooks_.keep_resident(exit_code, why) : true;
}

void PlainPlatform::release_program_memory()
{
    if (hooks_.release)
        hooks_.release();
}

void PlainPlatform::at_exit(std::function<void()> handler)
{
    if (hooks_.at_exit)
        hooks_.at_exit(std::move(handler));
    else
        exit_chain_.push_back(std::move(handler));
}

void PlainPlatform::run_exit_chain()
{
    while (!exit_chain_.empty()) {
        auto handler = std::move(exit_chain_.back());
        exit_chain_.pop_back();
        handler();
    }
}

bool PlainPlatform::run_procedure(const std::function<void()>& run)
{
    if (hooks_.run_procedure)
        return hooks_.run_procedure(run);
    run();
    return true;
}

} // namespace pingal::resident
