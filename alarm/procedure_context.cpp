// Helpers both resident procedures share: the screen test, the table as the
// shared block holds it, and the trip to PINGAL's home directory to save it.
#include "alarm/procedure_context.h"

#include <exception>

#include "platform/dos.h"

namespace pingal {

namespace {

// Held for one change: other programs of ours wait, whichever way it ends.
class LinkLock {
public:
    explicit LinkLock(BlockLink* link) : link_(link)
    {
        if (link_)
            link_->lock();
    }
    ~LinkLock()
    {
        if (link_)
            link_->unlock();
    }
    LinkLock(const LinkLock&) = delete;
    LinkLock& operator=(const LinkLock&) = delete;

private:
    BlockLink* link_;
};

} // namespace

bool box_fits(const console::Console& con)
{
    const console::ScreenState& st = con.state();
    return st.text_mode_ok && st.screen_columns >= 80 && st.last_row >= 24;
}

bool enter_home_dir(PingalState& s)
{
    s.saved_dir = pc::dos::current_dir();
    return pc::dos::change_dir(s.home_dir);
}

void leave_home_dir(const PingalState& s)
{
    pc::dos::change_dir(s.saved_dir);
}

// Taken under the lock: another program of ours may be half way through
// writing the block.
void refresh_table(ProcedureContext& ctx)
{
    LinkLock held(ctx.link);
    if (ctx.link)
        ctx.link->pull(ctx.state.block);
}

void change_table(ProcedureContext& ctx, const std::function<void(AlarmRecord&)>& edit)
{
    PingalState& s = ctx.state;
    LinkLock held(ctx.link);
    if (ctx.link)
        ctx.link->pull(s.block);
    edit(s.table());
    if (ctx.link)
        ctx.link->push(s.block);
    s.published_table = s.table();
}

void publish_table(ProcedureContext& ctx)
{
    LinkLock held(ctx.link);
    if (ctx.link)
        ctx.link->push(ctx.state.block);
    ctx.state.published_table = ctx.state.table();
}

SaveResult save_table(ProcedureContext& ctx, bool in_home)
{
    SaveResult result = SaveResult::NotOpened;
    if (!in_home)
        return result;
    // Saved inside a change: the date stamp the save sets is the block's.
    change_table(ctx, [&](AlarmRecord& r) {
        try {
            result = save_alarm_file(r, ctx.state.today_stamp) ? SaveResult::Saved
                                                                 : SaveResult::NotOpened;
        } catch (const std::exception&) {
            // A resident program that ended here would take the table with
            // it: it is kept, and the next change tries again.
            result = SaveResult::Failed;
        }
    });
    return result;
}

void watch_block(ProcedureContext& ctx)
{
    PingalState& s = ctx.state;
    if (!ctx.link || s.ringing || s.popup_active)
        return;
    refresh_table(ctx);
    if (s.table() == s.published_table)
        return;
    bool in_home = enter_home_dir(s);
    save_table(ctx, in_home);
    leave_home_dir(s);
}

} // namespace pingal
