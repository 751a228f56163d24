#include "gui/widgets/qt_host.h"

#include <QDesktopServices>

#include "gui/widgets/qt_strings.h"

namespace rivenor {

int QtHost::OpenDocument(const std::u16string& path, const std::u16string&) {
    return QDesktopServices::openUrl(UrlFromLocalPath(path)) ? 33 : 0;
}

}  // namespace rivenor
