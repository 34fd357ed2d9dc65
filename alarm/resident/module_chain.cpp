// The chain of module headers and the module query.
#include "alarm/resident/module_chain.h"

namespace pingal::resident {

namespace {
// A chain longer than this has a loop in it; no real chain comes near.
constexpr int CHAIN_LIMIT = 256;
} // namespace

// The interrupt table and memory are held by reference, so both must outlive the chain.
ModuleChain::ModuleChain(const InterruptTable& ints, FarBytes& mem, FarAddress header_at,
                         FarAddress no_entry)
    : ints_(ints), mem_(mem), header_at_(header_at), no_entry_(no_entry)
{
}

void ModuleChain::clear()
{
    // Writes a default-constructed header and marks the module unregistered, so unregister_module
    // does nothing until register_module has run.
    write_header(mem_, header_at_, ModuleHeader{});
    registered_ = false;
}

std::optional<FarAddress> ModuleChain::query() const
{
    // Any registered program that hears MODULE_QUERY on the keyboard service sets AX to
    // MODULE_ANSWER and puts its header in ES:DI; if none does, AX keeps the query value and there
    // is no header.
    pc::Regs r;
    r.ax = MODULE_QUERY;
    ints_.raise(KEYBOARD_SERVICE, r);
    if (r.ax != MODULE_ANSWER)
        return std::nullopt;
    return FarAddress{r.di, r.es};
}

void ModuleChain::answer_query(pc::Regs& r)
{
    // The answering program clears its own next link before giving its header.
    mem_.write_far(header_at_.plus(header_field::NEXT), {});
    r.ax = MODULE_ANSWER;
    r.es = header_at_.segment;
    r.di = header_at_.offset;
}

void ModuleChain::register_module(std::string_view id, std::optional<FarAddress> entry)
{
    // A second registration would link the header behind itself, so it is ignored.
    if (registered_)
        return;
    ModuleHeader h;
    // The query runs before registered_ is set, so the newest header found belongs to another
    // program; the two are linked both ways.
    if (auto newest = query()) {
        h.previous = *newest;
        mem_.write_far(newest->plus(header_field::NEXT), header_at_);
    }
    write_id_text(mem_, id_text_at(), id);
    h.identification = id_text_at();
    h.version = MODULE_VERSION;
    h.entry = entry ? *entry : no_entry_;
    write_header(mem_, header_at_, h);
    registered_ = true;
}

void ModuleChain::unregister_module()
{
    if (!registered_)
        return;
    // Splices the header out by joining its neighbours; the header's own links are left as they
    // were.
    ModuleHeader h = header();
    if (!h.previous.null())
        mem_.write_far(h.previous.plus(header_field::NEXT), h.next);
    if (!h.next.null())
        mem_.write_far(h.next.plus(header_field::PREVIOUS), h.previous);
    registered_ = false;
}

std::optional<FarAddress> ModuleChain::find_module(std::string_view id) const
{
    auto at = query();
    // Walks from the newest header back through previous links, stopping at a null link or after
    // CHAIN_LIMIT steps.
    for (int n = 0; at && !at->null() && n < CHAIN_LIMIT; ++n) {
        ModuleHeader h = read_header(mem_, *at);
        if (read_id_text(mem_, h.identification) == id)
            return at;
        at = h.previous;
    }
    return std::nullopt;
}

} // namespace pingal::resident
