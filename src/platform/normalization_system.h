#pragma once
// The seam to the system's normalization, per platform.

#include <string>
#include <string_view>

namespace rivenor::platform {

// Appends the NFC of `run`, which holds no unpaired surrogate; `run` itself when the
// system refuses it.
void AppendNfc(std::u16string_view run, std::u16string& out);
// The same in NFKC: compatibility characters (㍿, ①, full-width letters) to their standard
// form.
void AppendNfkc(std::u16string_view run, std::u16string& out);

// Appends NFKC with case folding of `run`, which holds no unpaired surrogate; `run` itself
// when the system refuses it.
void AppendFoldedForms(std::u16string_view run, std::u16string& out);

}  // namespace rivenor::platform
