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

void TimestampPage::StartFolderTimestampBatch() {
    if (commands_ != nullptr) commands_->StartFolderTimestampBatch();
}

void TimestampPage::CopyPickedTimesAcross(int index) {
    if (commands_ != nullptr) commands_->CopyPickedTimesAcross(index);
}

void TimestampPage::StartSelectionTimestampBatch() {
    if (commands_ != nullptr) commands_->StartSelectionTimestampBatch();
}

void TimestampPage::PickHistoryEntry(int index) {
    if (commands_ != nullptr) commands_->PickHistoryEntry(index);
}

}  // namespace rivenor
