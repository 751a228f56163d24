/*
 * Fills a combo box with the mounted volumes and finds the volume that holds a given path.
 * SetVolumes keeps the list in volumes_ and adds one row for each entry in the same order, so a
 * combo index is also an index into volumes_. SetDrive searches that list and, when nothing
 * matches, has the root of the path added and the box rebuilt.
 */
#include "gui/main_window/drive_list.h"

#include <QDir>
#include <QStorageInfo>
#include <algorithm>

#include "gui/main_window/browser_paths.h"
#include "gui/widgets/qt_strings.h"

namespace rivenor {

namespace {

void SortRootFirst(std::vector<Volume>& volumes) {
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        const bool aRoot = IsRootPath(a.mountPoint), bRoot = IsRootPath(b.mountPoint);
        if (aRoot != bRoot) return aRoot;
        return a.mountPoint < b.mountPoint;
    });
}

}  // namespace

std::vector<Volume> MountedVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid()) continue;
        std::u16string mount = TrimFolderPath(ToU16(QDir::toNativeSeparators(storage.rootPath())));
        if (PathRootLength(mount) == 0) continue;
        // A mount point reported more than once is kept once, with the label of its first report.
        const bool known = std::any_of(volumes.begin(), volumes.end(),
                                       [&](const Volume& v) { return v.mountPoint == mount; });
        if (!known) volumes.push_back({std::move(mount), storage.name()});
    }
    SortRootFirst(volumes);
    return volumes;
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {}

void DriveList::SetVolumes(std::vector<Volume> volumes) {
    const QSignalBlocker blocker(this);
    clear();
    volumes_ = std::move(volumes);
    for (const Volume& volume : volumes_) {
        QString text = DisplayName(volume.mountPoint);
        if (!volume.label.isEmpty()) text += QStringLiteral(" [%1]").arg(volume.label);
        addItem(text, ToQString(volume.mountPoint));
    }
    // QComboBox makes the first item added to an empty box current; this undoes it, so Drive()
    // stays empty until a volume is chosen.
    setCurrentIndex(-1);
}

std::u16string DriveList::Drive() const {
    const int index = currentIndex();
    if (index < 0 || index >= static_cast<int>(volumes_.size())) return {};
    return volumes_[static_cast<std::size_t>(index)].mountPoint;
}

int DriveList::IndexOf(std::u16string_view path) const {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < volumes_.size(); ++i) {
        const std::u16string& mount = volumes_[i].mountPoint;
        // With "/" and "/home" listed, "/home/a" lies inside both; the lengths are 1 and 5, so
        // "/home" wins.
        if (PathIsInside(path, mount) && (best < 0 || mount.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = mount.size();
        }
    }
    return best;
}

std::u16string DriveList::DriveOf(std::u16string_view path) const {
    const int index = IndexOf(path);
    return index < 0 ? std::u16string() : volumes_[static_cast<std::size_t>(index)].mountPoint;
}

void DriveList::SetDrive(std::u16string_view path) {
    int index = IndexOf(path);
    if (index < 0) index = AddRootOf(path);
    // After AddRootOf the box has no current row, because SetVolumes cleared it silently, so
    // choosing one here raises the change signal.
    setCurrentIndex(index);
}

// The system's list of mounts need not hold the root: in a chroot the root is no mount
// point of its own, and without /proc there is no list at all. A folder on no listed
// volume still shows its drive, the root of its path.
int DriveList::AddRootOf(std::u16string_view path) {
    const std::size_t rootLength = PathRootLength(path);
    if (rootLength == 0) return -1;
    std::vector<Volume> volumes = volumes_;
    volumes.push_back({std::u16string(path.substr(0, rootLength)), {}});
    SortRootFirst(volumes);
    SetVolumes(std::move(volumes));
    // Sorting may have moved the rows, so the index is looked up again.
    return IndexOf(path);
}

}  // namespace rivenor
