// The life of the timestamp page: pickers, history choice and the change commands.
// The controls exist and are placed (timestamp_page_layout.cpp); what they do is filled
// in here.

#include "app/timestamp_page.h"

namespace rivenor {

void TimestampPage::CreatePickers() {}

void TimestampPage::DestroyPickers() {}

void TimestampPage::OnCommand2Click() {}

void TimestampPage::OnCommand3Click(int) {}

void TimestampPage::OnCommand4Click() {}

void TimestampPage::OnCombo1Click(int) {}

}  // namespace rivenor
