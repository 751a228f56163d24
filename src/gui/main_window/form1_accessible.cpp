// What a screen reader says of the main window's controls beyond their captions.

#include "gui/main_window/form1.h"
#include "gui/widgets/accessible_texts.h"
#include "gui/widgets/scrolling_client.h"

namespace rivenor {

// Needs scroll_ and client_ to be set already, because both start as null and are used directly
// here.
void Form1::DescribeControlsForScreenReaders() {
    NameMenus(this);
    // The scrolling client area is announced as the window it fills.
    scroll_->setAccessibleName(windowTitle());
    // The title is copied as it stands now. A title set later does not reach either accessible
    // name unless this runs again.
    client_->setAccessibleName(windowTitle());
    // A row gives either a spoken name of its own or the name of a label, never both: Drive1
    // brings its own text, Text1 points at Label1(0). A row with neither, such as Command1, adds
    // only a description. In the Picture1, Picture2, Command3 and Combo1 rows, index 0 stands for
    // the creation time and 1 for the modified time, so Command3(0) copies from creation to
    // modified.
    DescribeControls(
        client_,
        {
            {"Drive1", nullptr, u"ドライブ", u"フォルダを選ぶドライブ"},
            {"Dir1", nullptr, u"フォルダ", u"処理するフォルダ。フォルダをドロップしても選べます"},
            {"File1", nullptr, u"ファイル",
             u"フォルダのファイル。選んだファイルだけが対象になり、選ばなければ全てのファイルが対象"
             u"です"},
            {"Frame1(0)", nullptr, u"ファイル名変更"},
            {"Frame1(1)", nullptr, u"タイムスタンプ変更"},
            {"Picture3", nullptr, u"置換する部分"},
            {"Picture4", nullptr, u"追加する位置"},
            {"Picture5", nullptr, u"連番の桁数"},
            {"Picture6", nullptr, u"部分削除"},
            {"Picture7", nullptr, u"削除する部分"},
            {"Text1", "Label1(0)"},
            {"Text2", "Label1(1)"},
            {"Text3", "Label1(2)", nullptr,
             u"0フォーマットの桁数（1文字）。0フォーマットをしない場合は空欄"},
            {"Text4", "Label4"},
            {"Text5", "Label3", nullptr,
             u"対象を1つの拡張子に絞ります。「."
             u"」を付けずに入力します（例：txt）。空欄なら全てのファイル"},
            {"Command1", nullptr, nullptr, u"選んだ規則でファイル名を変更します"},
            {"Check5", nullptr, nullptr, u"変換の記録をフォルダに書き、開きます"},
            {"chkLock", nullptr, nullptr, u"規則の選択を固定し、変換の後は入力欄へ戻ります"},
            {"Picture1(0)", nullptr, u"作成日時の日付"},
            {"Picture2(0)", nullptr, u"作成日時の時刻"},
            {"Picture1(1)", nullptr, u"更新日時の日付"},
            {"Picture2(1)", nullptr, u"更新日時の時刻"},
            {"Command3(0)", nullptr, nullptr, u"作成日時の日付と時刻を更新日時へ写します"},
            {"Command3(1)", nullptr, nullptr, u"更新日時の日付と時刻を作成日時へ写します"},
            {"Combo1(0)", nullptr, u"作成日時の履歴", u"最近使った作成日時"},
            {"Combo1(1)", nullptr, u"更新日時の履歴", u"最近使った更新日時"},
            {"Command2", nullptr, nullptr, u"フォルダのファイルの日時をまとめて変更します"},
            {"Command4", nullptr, nullptr, u"選んだファイル、またはフォルダの日時を変更します"},
        });
}

}  // namespace rivenor
