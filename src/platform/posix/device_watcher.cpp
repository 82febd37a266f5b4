/*
 * Reports serial devices appearing and disappearing under a device root. Inotify watches the root,
 * its serial folder and serial/by-id. When the root is /dev and udevd runs, a udev monitor for tty
 * devices is added, and both descriptors share one epoll set whose handle a caller polls or passes
 * to Wait. TakeEvents then drains both sources without blocking and drops duplicates. The folders_
 * map ties each inotify watch descriptor to what its folder stands for; serial and by-id join it
 * when they appear later, and WatchPath adds single file names.
 */
#include "platform/device_watcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <libudev.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kelt {

namespace fs = std::filesystem;

namespace {

// FolderEvent reports a creation or a rename into a folder as Added, and a deletion or a rename
// out of it as Removed.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// Where udevd listens; without it no udev event ever comes.
constexpr const char* kUdevRunning = "/run/udev/control";

// Owns one descriptor and closes it only when it is valid. Copying is deleted, so one descriptor
// is never closed twice.
class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// One deleter serves all three udev types; each call drops one reference.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// What one watched folder stands for; one folder may be several of these.
struct WatchedFolder {
    fs::path path;
    bool devRoot = false;    // device nodes appear here
    bool serialDir = false;  // <dev>/serial: by-id appears here
    bool byId = false;       // every link here is a stable name
    std::set<std::string> names;  // single paths watched here
};

} // namespace

class TDeviceWatcher::TImpl {
public:
    explicit TImpl(TDeviceRoots roots) : roots_(std::move(roots)), epoll_(::epoll_create1(EPOLL_CLOEXEC)),
                                          inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Without epoll there is nothing to hand callers, so neither inotify nor udev is set up
        // and Active stays false.
        if (epoll_.Get() < 0)
            return;
        // The inotify descriptor joins the epoll set before any folder is watched; if that fails,
        // no folder is watched at all.
        if (inotify_.Get() >= 0 && Listen(inotify_.Get())) {
            const fs::path dev(roots_.dev);
            if (WatchFolder(dev, [](WatchedFolder& f) { f.devRoot = true; }))
                watching_ = true;
            // No event list is passed, so by-id links already present at start are not reported.
            WatchSerialFolders(nullptr);
        }
        // udev reports a device once its rules have run, by-id names and
        // permissions included; the folder watch above also covers machines
        // where udevd does not run.
        if (roots_.dev == "/dev" && ::access(kUdevRunning, F_OK) == 0)
            StartUdevMonitor();
    }

    bool Active() const { return watching_ || monitor_; }
    int Handle() const { return epoll_.Get(); }

    // Watches one file through its parent folder. /tmp/x/printer watches /tmp/x for printer, and a
    // bare printer watches the current folder. A path ending in a slash has no name and fails.
    bool WatchPath(const std::string& path)
    {
        if (inotify_.Get() < 0 || path.empty())
            return false;
        const fs::path p(path);
        const std::string name = p.filename().string();
        fs::path folder = p.parent_path();
        if (folder.empty())
            folder = ".";
        if (name.empty())
            return false;
        if (!WatchFolder(folder, [&name](WatchedFolder& f) { f.names.insert(name); }))
            return false;
        watching_ = true;
        return true;
    }

    std::vector<TDeviceEvent> TakeEvents()
    {
        std::vector<TDeviceEvent> events;
        ReadFolderEvents(events);
        ReadUdevEvents(events);
        // An adapter reported by udev and by the folder watch is one event.
        std::vector<TDeviceEvent> unique;
        // Keeps the first of any equal events: folder events come before udev events.
        for (TDeviceEvent& event : events)
            if (std::find(unique.begin(), unique.end(), event) == unique.end())
                unique.push_back(std::move(event));
        return unique;
    }

    // Only waits and drains nothing, so TakeEvents is still needed. An interrupted poll starts
    // over with the whole time-out, and the result is true only when something is ready.
    bool Wait(int timeoutMs) const
    {
        if (epoll_.Get() < 0)
            return false;
        pollfd fd{epoll_.Get(), POLLIN, 0};
        for (;;) {
            int ready = ::poll(&fd, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0;
        }
    }

private:
    bool Listen(int fd)
    {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        return ::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd, &event) == 0;
    }

    // IN_ONLYDIR makes a watch on anything but a folder fail. Inotify returns the same descriptor
    // for a folder already watched, so roles merge into one entry. With root /dev,
    // WatchPath("/dev/ttyUSB0") adds ttyUSB0 to the entry marked devRoot, and the entry keeps the
    // first path given.
    template <typename Mark>
    bool WatchFolder(const fs::path& folder, Mark mark)
    {
        int wd = ::inotify_add_watch(inotify_.Get(), folder.c_str(), kFolderEvents | IN_ONLYDIR);
        if (wd < 0)
            return false;
        WatchedFolder& watched = folders_[wd];
        if (watched.path.empty())
            watched.path = folder;
        mark(watched);
        return true;
    }

    // <dev>/serial/by-id comes with the first adapter plugged in; watch it as
    // soon as it exists. Links made before the watch began are reported to
    // events, when given.
    void WatchSerialFolders(std::vector<TDeviceEvent>* events)
    {
        // If serial is missing now, FolderEvent calls this again when the root reports it created.
        // By-id is tried only once serial is watched.
        const fs::path serial = fs::path(roots_.dev) / "serial";
        if (WatchFolder(serial, [](WatchedFolder& f) { f.serialDir = true; }))
            WatchById(serial / "by-id", events);
    }

    void WatchById(const fs::path& folder, std::vector<TDeviceEvent>* events)
    {
        if (!WatchFolder(folder, [](WatchedFolder& f) { f.byId = true; }) || !events)
            return;
        std::error_code ec;
        // Links made before the watch began would never raise an inotify event. A link that the
        // watch also reports is dropped as a duplicate in TakeEvents.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            events->push_back({TDeviceChange::Added, it->path().string()});
    }

    void ReadFolderEvents(std::vector<TDeviceEvent>& events)
    {
        if (inotify_.Get() < 0)
            return;
        // Reads until the non-blocking descriptor has nothing left or read fails. The buffer is
        // aligned so each record can be read as an inotify_event.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            ssize_t n = ::read(inotify_.Get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Each record is its header plus len name bytes, padding included.
                at += sizeof(inotify_event) + event->len;
                FolderEvent(*event, events);
            }
        }
    }

    void FolderEvent(const inotify_event& event, std::vector<TDeviceEvent>& events)
    {
        // An overflow comes before the lookup because it belongs to no watched folder; the root
        // path itself is reported as Added.
        if (event.mask & IN_Q_OVERFLOW) {
            // Too much at once to tell apart: the device folder as a whole changed.
            events.push_back({TDeviceChange::Added, roots_.dev});
            return;
        }
        auto found = folders_.find(event.wd);
        if (found == folders_.end())
            return;
        // The kernel dropped this watch, for example because its folder was deleted. The entry is
        // removed, so a folder made again later gets a fresh one.
        if (event.mask & IN_IGNORED) {
            folders_.erase(found);
            return;
        }
        const WatchedFolder folder = found->second;
        const std::string name = event.len ? std::string(event.name) : std::string();
        const TDeviceChange change = (event.mask & (IN_CREATE | IN_MOVED_TO)) ? TDeviceChange::Added
                                                                               : TDeviceChange::Removed;
        const std::string path = (folder.path / name).string();
        if (folder.devRoot && name == "serial" && change == TDeviceChange::Added)
            WatchSerialFolders(&events);
        if (folder.serialDir && name == "by-id" && change == TDeviceChange::Added)
            WatchById(folder.path / name, &events);
        // The root reports only names that IsSerialDeviceName accepts, by-id reports every name,
        // and any folder reports the names WatchPath asked for. For example, creating printer in a
        // watched /tmp/x gives Added /tmp/x/printer.
        if ((folder.devRoot && IsSerialDeviceName(name)) || (folder.byId && !name.empty()) ||
            folder.names.count(name))
            events.push_back({change, path});
    }

    // The udev source sends events after udevd has run its rules. The members are set only when
    // every step works; on any failure the local pointers release what was made, and the folder
    // watch works alone.
    void StartUdevMonitor()
    {
        UdevPtr<udev> context(udev_new());
        if (!context)
            return;
        UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
        if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor.get()) < 0)
            return;
        const int fd = udev_monitor_get_fd(monitor.get());
        if (fd < 0 || !Listen(fd))
            return;
        udev_ = std::move(context);
        monitor_ = std::move(monitor);
    }

    void ReadUdevEvents(std::vector<TDeviceEvent>& events)
    {
        if (!monitor_)
            return;
        // The monitor's socket does not block: this ends when it is empty.
        while (UdevPtr<udev_device> device{udev_monitor_receive_device(monitor_.get())}) {
            const char* action = udev_device_get_action(device.get());
            const char* node = udev_device_get_devnode(device.get());
            // Only events that have an action and a device node whose file name counts as serial
            // are kept. Actions other than add and remove, such as change, are dropped.
            if (!action || !node || !IsSerialDeviceName(fs::path(node).filename().string()))
                continue;
            if (std::strcmp(action, "add") == 0)
                events.push_back({TDeviceChange::Added, node});
            else if (std::strcmp(action, "remove") == 0)
                events.push_back({TDeviceChange::Removed, node});
        }
    }

    TDeviceRoots roots_;
    TFd epoll_;
    TFd inotify_;
    std::map<int, WatchedFolder> folders_;  // by watch descriptor
    // Set by the first successful watch and never cleared, even when watches are dropped.
    bool watching_ = false;
    UdevPtr<udev> udev_;
    UdevPtr<udev_monitor> monitor_;  // declared after the context: goes first
};

// Each public method forwards to impl_.
TDeviceWatcher::TDeviceWatcher(TDeviceRoots roots) : impl_(std::make_unique<TImpl>(std::move(roots))) {}

TDeviceWatcher::~TDeviceWatcher() = default;

bool TDeviceWatcher::Active() const
{
    return impl_->Active();
}

int TDeviceWatcher::Handle() const
{
    return impl_->Handle();
}

bool TDeviceWatcher::WatchPath(const std::string& path)
{
    return impl_->WatchPath(path);
}

std::vector<TDeviceEvent> TDeviceWatcher::TakeEvents()
{
    return impl_->TakeEvents();
}

bool TDeviceWatcher::Wait(int timeoutMs) const
{
    return impl_->Wait(timeoutMs);
}

} // namespace kelt
