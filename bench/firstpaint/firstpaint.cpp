// tessavel-firstpaint PREFIX PIDFILE: waits for the first drawing into a top-level window whose
// title starts with PREFIX and prints "<mapped ns> <painted ns> <PSS kB> <CPU ns>": the
// wall-clock times (as `date +%s%N` gives them) at which the window was mapped and first drawn
// into, and the proportional memory and the processor time (all its threads) of the process
// whose id PIDFILE holds, read at that moment. The processor time leaves out the waits on the
// display and the window manager, so it varies less from run to run than the wall-clock time.
//
// A window being mapped is not yet a page on screen: the drawing is what the user sees, so the
// start-up script times to it. It prints "ready" once it watches, before the program starts.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string out;
    if (r) {
        out.assign(static_cast<const char*>(xcb_get_property_value(r)),
                   std::size_t(xcb_get_property_value_length(r)));
        std::free(r);
    }
    return out;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

long pidFrom(const char* pidFile)
{
    std::ifstream pidIn(pidFile);
    long pid = 0;
    return pidIn >> pid ? pid : -1;
}

long pssKb(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Pss:", 0) == 0)
            return std::strtol(line.c_str() + 4, nullptr, 10);
    return -1;
}

// The time on a processor of every thread of the process (the first field of each schedstat).
long long cpuNs(long pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    long long total = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        long long ns = 0;
        if (in >> ns)
            total += ns;
    }
    closedir(dir);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessavel-firstpaint TITLE_PREFIX PIDFILE\n");
        return 2;
    }
    const std::string prefix = argv[1];
    alarm(30);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tessavel-firstpaint: no display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) {
        std::fprintf(stderr, "tessavel-firstpaint: the display has no DAMAGE extension\n");
        return 1;
    }
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    std::map<xcb_window_t, long long> mapped;
    std::map<xcb_window_t, xcb_damage_damage_t> damages;
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const int type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (ev->parent == root) {
                const xcb_damage_damage_t d = xcb_generate_id(c);
                xcb_damage_create(c, d, ev->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                damages[ev->window] = d;
                xcb_flush(c);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
            mapped.emplace(ev->window, nowNs());
        } else if (type == ext->first_event + XCB_DAMAGE_NOTIFY) {
            const long long painted = nowNs();
            const auto* ev = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            const auto m = mapped.find(ev->drawable);
            if (m != mapped.end()) {
                std::string name = property(c, ev->drawable, netName);
                if (name.empty())
                    name = property(c, ev->drawable, XCB_ATOM_WM_NAME);
                if (name.rfind(prefix, 0) == 0) {
                    const long pid = pidFrom(argv[2]);
                    const long pss = pssKb(pid);
                    const long long cpu = cpuNs(pid);
                    std::printf("%lld %lld %ld %lld\n", m->second, painted, pss, cpu);
                    return 0;
                }
            }
            xcb_damage_subtract(c, ev->damage, XCB_NONE, XCB_NONE);
            xcb_flush(c);
        }
        std::free(e);
    }
    return 1;
}
