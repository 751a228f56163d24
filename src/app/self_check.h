#pragma once
// RIVENOR_SELF_CHECK=1 is a switch for installation checks, like RIVENOR_SCREENSHOT: the
// window starts, a report is printed on standard output and the program ends. The report
// says which fonts draw the captions and how many characters they have no glyph for, the
// buttons of the folder chooser, and what Drive1 shows, one "key: value" line each.

class QString;

namespace rivenor {

class Form1;

QString SelfCheckReport(Form1& form);

}  // namespace rivenor
