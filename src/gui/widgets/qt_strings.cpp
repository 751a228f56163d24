#include "gui/widgets/qt_strings.h"

#include <QByteArray>
#include <QDir>

#include "common/strings.h"
#include "platform/normalization.h"

namespace rivenor {

QString DisplayName(std::u16string_view name) {
    // The same visible forms as the rename log, so both show a name alike.
    return QString::fromStdU16String(VisibleText(name));
}

QString WithDecomposedNote(QString tip, std::u16string_view name) {
    if (platform::HasDecomposedCharacters(name)) {
        tip += QStringLiteral("\n濁点などが分かれた形（NFD）の名前です");
    }
    return tip;
}

std::optional<std::u16string> LocalPathFromUrl(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
#ifdef Q_OS_WIN
    // Windows names are UTF-16 already: "file:///C:/a" becomes "C:\\a", and a host names
    // a UNC share.
    const QString local = QDir::toNativeSeparators(url.toLocalFile());
    if (local.isEmpty()) return std::nullopt;
    return local.toStdU16String();
#else
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // The encoded form keeps the bytes that are not UTF-8 as %XX; toLocalFile() would
    // turn them into U+FFFD.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty()) return std::nullopt;
    return DecodeUtf8Escaped(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QUrl UrlFromLocalPath(std::u16string_view path) {
#ifdef Q_OS_WIN
    return QUrl::fromLocalFile(
        QDir::fromNativeSeparators(QString::fromStdU16String(std::u16string(path))));
#else
    const std::string bytes = EncodeUtf8Escaped(path);
    const QByteArray encoded =
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode);
#endif
}

}  // namespace rivenor
