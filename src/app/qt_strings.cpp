/*
 * Carries file names between UTF-16 strings, Qt text and file URLs, including names that are not
 * valid Unicode. A lone surrogate from DC80 to DCFF stands for one raw byte; DisplayName spells it
 * out as an escape for reading, while outside Windows the URL functions carry names as
 * percent-encoded bytes.
 */
#include "app/qt_strings.h"

#include <QByteArray>
#include <QDir>

#include "common/strings.h"

namespace rivenor {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

QString DisplayName(std::u16string_view name) {
    QString out;
    out.reserve(static_cast<qsizetype>(name.size()));
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        // Pairs are tested first, since the low half of a valid one may lie in the raw byte range
        // below: D83D DC80 is one character, not a stray half followed by \x80.
        if (IsHighSurrogate(c) && i + 1 < name.size() && IsLowSurrogate(name[i + 1])) {
            out.append(QChar(c));
            out.append(QChar(name[++i]));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // DCE9 minus DC00 is E9, shown as \xE9.
            out.append(QStringLiteral("\\x%1").arg(QString::number(c - 0xDC00, 16).toUpper()));
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            out.append(QStringLiteral("\\u%1").arg(QString::number(c, 16).toUpper()));
        } else {
            out.append(QChar(c));
        }
    }
    return out;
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
    // A path on another host is not reachable as a local path; localhost, in any case, counts as
    // no host.
    if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // The encoded form keeps the bytes that are not UTF-8 as %XX; toLocalFile() would
    // turn them into U+FFFD.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty()) return std::nullopt;
    return DecodeUtf8Escaped(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QUrl UrlFromLocalPath(std::u16string_view path) {
#ifdef Q_OS_WIN
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(QString::fromStdU16String(std::u16string(path))));
#else
    const std::string bytes = EncodeUtf8Escaped(path);
    const QByteArray encoded =
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode);
#endif
}

}  // namespace rivenor
