#include "gui/widgets/qt_host.h"

#include <QDesktopServices>
#include <QProcess>

#include "common/message_box.h"
#include "gui/widgets/qt_strings.h"

namespace rivenor {

#ifdef Q_OS_WIN

// The shell reports at once whether a program took the document.
int QtHost::OpenDocument(const std::u16string& path, const std::u16string&) {
    return QDesktopServices::openUrl(UrlFromLocalPath(path)) ? 33 : 0;
}

#else

// The opener only says whether it found a program for the document when it ends, which
// may be long after (some stay until the document's program closes).
int QtHost::OpenDocument(const std::u16string& path, const std::u16string&) {
    // Not owned by the window: closing it must not end the opener nor what it started.
    auto* opener = new QProcess;
    opener->setProgram(opener_);
    // The URL carries any name's bytes unchanged, as the opener takes it.
    opener->setArguments({QString::fromLatin1(UrlFromLocalPath(path).toEncoded())});
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->start();
    if (!opener->waitForStarted()) {
        delete opener;
        return 0;
    }
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, window = window_](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == 0) return;
                         QtMessageHost(window).ShowMessage(
                             Notice(u"ログを開けませんでした。", MessageIcon::Error));
                     });
    return 33;
}

#endif

}  // namespace rivenor
