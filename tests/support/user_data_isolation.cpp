// No test writes into the user's own data folder: for the whole test program the data
// folder is a temporary one (tests that look at it set one of their own).

#include <gtest/gtest.h>

#include <memory>

#include "platform/user_data.h"
#include "support/temp_folder.h"

namespace rivenor::testing {
namespace {

class UserDataIsolation : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TempFolder>();
        platform::OverrideUserDataFolderForTesting(folder_->Folder());
    }
    void TearDown() override {
        platform::OverrideUserDataFolderForTesting(u"");
        folder_.reset();
    }

private:
    std::unique_ptr<TempFolder> folder_;
};

[[maybe_unused]] ::testing::Environment* const kIsolation =
    ::testing::AddGlobalTestEnvironment(new UserDataIsolation);

}  // namespace
}  // namespace rivenor::testing
