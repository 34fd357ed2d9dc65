// The chain of module headers. Each program built with the manager links its
// header behind the one the module query answers with; the query, a call of
// the keyboard service, is answered by the newest registered program because
// the handler installed last sees it first.
#pragma once

#include <optional>
#include <string_view>

#include "alarm/resident/interrupt_table.h"
#include "alarm/resident/module_header.h"

namespace pingal::resident {

constexpr uint16_t MODULE_QUERY = 0xF0F0;
constexpr uint16_t MODULE_ANSWER = 0x0F0F;
constexpr uint8_t KEYBOARD_SERVICE = 0x16;

class ModuleChain {
public:
    // header_at: 18 bytes for the header and 9 behind it for the
    // identification text. no_entry: a bare return from interrupt.
    ModuleChain(const InterruptTable& ints, FarBytes& mem, FarAddress header_at,
                FarAddress no_entry);

    // Start-up: the header zeroed, not in the chain.
    void clear();

    void register_module(std::string_view id, std::optional<FarAddress> entry = std::nullopt);
    void unregister_module();
    std::optional<FarAddress> find_module(std::string_view id) const;
    bool module_installed(std::string_view id) const { return find_module(id).has_value(); }

    bool registered() const { return registered_; }
    FarAddress header_address() const { return header_at_; }
    ModuleHeader header() const { return read_header(mem_, header_at_); }

    // The answer this program gives while registered: AX = 0F0Fh and ES:DI
    // its header, which, being the newest, has no next.
    void answer_query(pc::Regs& r);
    // The header that answers the query, if any program does.
    std::optional<FarAddress> query() const;

private:
    FarAddress id_text_at() const { return header_at_.plus(MODULE_HEADER_SIZE); }

    const InterruptTable& ints_;
    FarBytes& mem_;
    FarAddress header_at_;
    FarAddress no_entry_;
    bool registered_ = false;
};

} // namespace pingal::resident
