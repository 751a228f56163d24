// The life of the timestamp page: pickers, history choice and the change commands.
// The controls exist and are placed (timestamp_page_layout.cpp); what they do is in
// timestamp_commands.cpp.

#include "gui/main_window/timestamp_page.h"

#include "gui/main_window/timestamp_commands.h"

namespace rivenor {

void TimestampPage::CreatePickers() {
    if (commands_ == nullptr) commands_ = new TimestampCommands(*this);
    commands_->CreatePickers();
}

void TimestampPage::DestroyPickers() {
    if (commands_ != nullptr) commands_->DestroyPickers();
}

void TimestampPage::OnCommand2Click() {
    if (commands_ != nullptr) commands_->OnCommand2Click();
}

void TimestampPage::OnCommand3Click(int index) {
    if (commands_ != nullptr) commands_->OnCommand3Click(index);
}

void TimestampPage::OnCommand4Click() {
    if (commands_ != nullptr) commands_->OnCommand4Click();
}

void TimestampPage::OnCombo1Click(int index) {
    if (commands_ != nullptr) commands_->OnCombo1Click(index);
}

}  // namespace rivenor
