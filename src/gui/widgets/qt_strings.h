#pragma once
// The boundary between the engines' UTF-16 strings and Qt: names and paths pass through
// unchanged (lone surrogates included), so a file whose name is not valid UTF-8 on disk
// can still be shown, selected, dropped and renamed.

#include <QString>
#include <QUrl>
#include <optional>
#include <string>
#include <string_view>

namespace rivenor {

inline QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) { return text.toStdU16String(); }

// A name as the lists show it: control characters, bytes that are not valid UTF-8 and
// other lone surrogates in the visible forms of VisibleText (\n, \xNN, \uXXXX), and on
// POSIX a backslash as \\.
QString DisplayName(std::u16string_view name);

// `tip` with a second line when `name` holds characters written apart (NFD), which make
// it look like its composed twin in a list.
QString WithDecomposedNote(QString tip, std::u16string_view name);
// The tooltip of a listed name: its shown form, with that note.
inline QString NameToolTip(std::u16string_view name) {
    return WithDecomposedNote(DisplayName(name), name);
}

// The full path of a local file URL, byte for byte as the file system holds it; nothing
// for URLs of other schemes or of another host.
std::optional<std::u16string> LocalPathFromUrl(const QUrl& url);

// A file URL for a path, percent-encoding its bytes, so that no name is lost on the way.
QUrl UrlFromLocalPath(std::u16string_view path);

}  // namespace rivenor
