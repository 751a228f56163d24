#!/usr/bin/env python3
"""rivenor-cli through the real binary on real temporary folders.

    cli_test.py CLI INTERRUPT_PRELOAD [unittest arguments]

Every case runs the dry run first (the disk must stay as it was), then the same command
with -x, and reads the JSON Lines back."""
import datetime
import fcntl
import json
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest
import zoneinfo

CLI = ""
PRELOAD = ""


def snapshot(folder):
    """Every entry under folder: relative path -> (contents or None for a folder, mtime)."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            contents = None
            if not os.path.isdir(path):
                with open(path, "rb") as file:
                    contents = file.read()
            found[rel] = (contents, os.lstat(path).st_mtime_ns)
    return found


def make_files(folder, names):
    """Each file holds its own name, so a rename's mapping can be read back."""
    for name in names:
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(name)


def contents_by_name(folder):
    found = {}
    for name in os.listdir(folder):
        if os.path.isfile(os.path.join(folder, name)):
            with open(os.path.join(folder, name), encoding="utf-8") as file:
                found[name] = file.read()
    return found


class CliCase(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="rivenor-cli-test.")
        self.folder = os.path.join(self.scratch, "フォルダ")
        os.mkdir(self.folder)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(HOME=os.path.join(self.scratch, "home"),
                        XDG_DATA_HOME=os.path.join(self.scratch, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.scratch, "config"))

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def run_cli(self, *args, env=None):
        return subprocess.run([CLI, *args], capture_output=True, text=True,
                              env=env or self.env, timeout=120)

    def json_lines(self, result):
        objects = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertTrue(objects and objects[-1].get("summary"), result.stdout)
        return objects[:-1], objects[-1]

    def dry_then_run(self, args, expect_code=0):
        """The dry run changes nothing and plans what the run then does."""
        before = snapshot(self.folder)
        dry = self.run_cli(*args, "--json")
        self.assertEqual(dry.returncode, expect_code, dry.stderr)
        self.assertEqual(snapshot(self.folder), before)
        planned, dry_summary = self.json_lines(dry)
        self.assertTrue(dry_summary["dryRun"])
        done = self.run_cli(*args, "-x", "--json")
        self.assertEqual(done.returncode, expect_code, done.stderr)
        rows, summary = self.json_lines(done)
        self.assertFalse(summary["dryRun"])
        return planned, rows, summary


class RenameTest(CliCase):
    # args, files before, {new name: the file it was}
    CASES = [
        (["--replace", "_x", "--with", "_y"], ["a_x.txt", "b.txt"],
         {"a_y.txt": "a_x.txt", "b.txt": "b.txt"}),
        (["--replace", "jpeg", "--with", "jpg", "--extension-only"], ["a.jpeg"], {"a.jpg": "a.jpeg"}),
        (["--replace", "^f([0-9])$", "--with", "g$1", "--regex"], ["f1.txt", "f10.txt"],
         {"g1.txt": "f1.txt", "f10.txt": "f10.txt"}),
        (["--add", "前_"], ["a.txt"], {"前_a.txt": "a.txt"}),
        (["--add", "_後", "--end"], ["a.txt"], {"a_後.txt": "a.txt"}),
        (["--number", "img", "--digits", "2", "--ext", "txt"], ["b.txt", "a.txt", "c.md"],
         {"img01.txt": "a.txt", "img02.txt": "b.txt", "c.md": "c.md"}),
        (["--number", "img", "--order", "natural", "--start", "5", "--step", "5"],
         ["f10.txt", "f9.txt"], {"img5.txt": "f9.txt", "img10.txt": "f10.txt"}),
        # The name b.txt wants is freed first by the target that bears it.
        (["--number", "img", "--free-names"], ["b.txt", "img1.txt"],
         {"img1.txt": "b.txt", "img2.txt": "img1.txt"}),
        (["--reverse", "--order", "natural"], ["f10.txt", "f9.txt", "f1.txt"],
         {"f1.txt": "f10.txt", "f9.txt": "f9.txt", "f10.txt": "f1.txt"}),
        (["--reverse", "--ext", "txt"], ["1.txt", "2.txt", "3.txt"],
         {"1.txt": "3.txt", "2.txt": "2.txt", "3.txt": "1.txt"}),
        (["--delete-before", "_"], ["x_y.txt"], {"y.txt": "x_y.txt"}),
        (["--delete-before", "_", "--keep-delimiter"], ["x_y.txt"], {"_y.txt": "x_y.txt"}),
        (["--delete-after", "_"], ["x_y.txt"], {"x.txt": "x_y.txt"}),
        (["--delete-first", "2"], ["がぎ3.txt"], {"3.txt": "がぎ3.txt"}),
        (["--delete-last", "1"], ["abc.txt"], {"ab.txt": "abc.txt"}),
    ]

    def test_each_rule_dry_run_then_run(self):
        for args, files, expected in self.CASES:
            with self.subTest(args=args):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                make_files(self.folder, files)
                planned, rows, summary = self.dry_then_run(["rename", *args, self.folder])
                self.assertEqual(contents_by_name(self.folder), expected)
                renamed = {row["old"]: row["new"] for row in rows
                           if row["outcome"] == "renamed" and row["old"] != row["new"]}
                self.assertEqual(renamed, {old: new for new, old in expected.items() if new != old})
                self.assertEqual([(r["old"], r["new"], r["outcome"]) for r in planned],
                                 [(r["old"], r["new"], r["outcome"]) for r in rows])
                self.assertEqual(summary["renamed"],
                                 sum(1 for row in rows if row["outcome"] == "renamed"))
                self.assertEqual(summary["exitCode"], 0)

    def test_selected_files_only_and_paths_in_the_folder(self):
        make_files(self.folder, ["a.txt", "b.txt", "c.txt"])
        self.dry_then_run(["rename", "--add", "z", self.folder, "c.txt",
                           os.path.join(self.folder, "a.txt")])
        self.assertEqual(sorted(os.listdir(self.folder)), ["b.txt", "za.txt", "zc.txt"])

    def test_table_shows_old_new_and_the_preview_words(self):
        make_files(self.folder, ["a.txt", "b.txt"])
        result = self.run_cli("rename", "--replace", "a", "--with", "b", self.folder, "a.txt")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout,
                         "a.txt → b.txt  [名前が使用中（対象外のファイル）]\n"
                         "\n1件のファイルは変換出来ません。\n")

    def test_names_that_are_no_utf8_or_hold_a_line_break(self):
        for name in (b"\xff.txt", b"a\nb.txt"):
            with open(os.path.join(os.fsencode(self.folder), name), "wb"):
                pass
        table = self.run_cli("rename", "--add", "x", self.folder)
        self.assertEqual(table.stdout.splitlines()[:2],
                         ["a\\nb.txt → xa\\nb.txt  [変換]", "\\xFF.txt → x\\xFF.txt  [変換]"])
        # JSON gives the bytes back as Python's file names hold them.
        _, rows, _ = self.dry_then_run(["rename", "--add", "x", self.folder])
        self.assertEqual(sorted(row["old"] for row in rows), ["a\nb.txt", "\udcff.txt"])
        self.assertEqual(sorted(os.listdir(os.fsencode(self.folder))), [b"xa\nb.txt", b"x\xff.txt"])

    def test_log_is_written_with_log_only(self):
        make_files(self.folder, ["a.txt"])
        self.run_cli("rename", "--add", "1", "-x", self.folder)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "rivenor.log")))
        result = self.run_cli("rename", "--add", "2", "--log", "-x", self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("1件のファイルを変換しました。", result.stdout)
        self.assertTrue(os.path.exists(os.path.join(self.folder, "rivenor.log")))

    def test_normalize_makes_names_nfc(self):
        nfd = unicodedata.normalize("NFD", "ガイド.txt")
        make_files(self.folder, [nfd, "plain.txt"])
        _, rows, summary = self.dry_then_run(["normalize", self.folder])
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(["ガイド.txt", "plain.txt"]))
        self.assertEqual(summary["renamed"], 1)


class ConvertTest(CliCase):
    def test_each_form(self):
        cases = [
            ("half-width", "ＡＢＣ１.txt", "ABC1.txt"),
            ("full-width-kana", "ｶﾞｲﾄﾞ.txt", "ガイド.txt"),
            ("katakana", "ひらがな.txt", "ヒラガナ.txt"),
            ("hiragana", "カタカナ.txt", "かたかな.txt"),
            ("lower", "ABC.TXT", "abc.txt"),
            ("upper", "abc.txt", "ABC.TXT"),
            ("lower-extension", "ABC.TXT", "ABC.txt"),
            ("nfkc", "㈱.txt", "(株).txt"),
        ]
        for form, before, after in cases:
            with self.subTest(form=form):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                make_files(self.folder, [before])
                _, rows, _ = self.dry_then_run(["convert", form, self.folder])
                self.assertEqual(contents_by_name(self.folder), {after: before})
        result = self.run_cli("convert", "sideways", self.folder)
        self.assertEqual(result.returncode, 2)
        self.assertIn("不明な FORM です: sideways", result.stderr)


class ExitCodeTest(CliCase):
    def test_every_exit_code_and_its_message(self):
        make_files(self.folder, ["a.txt", "b.txt"])
        missing = os.path.join(self.scratch, "ない")
        # args, exit code, a line that stderr holds
        cases = [
            (["rename", "--add", "x", self.folder], 0, ""),
            (["rename", "--add", "x", "--ext", "zzz", self.folder], 0,
             "該当するファイルがありませんでした。"),
            (["rename", "--replace", "a", "--with", "b", self.folder], 1, ""),
            (["rename", "--bogus", self.folder], 2, "不明なオプションです: --bogus"),
            (["rename", self.folder], 2, "規則のオプションを一つだけ指定して下さい。"),
            (["rename", "--add", "x", "--reverse", self.folder], 2,
             "規則のオプションを一つだけ指定して下さい。"),
            (["rename", "--number", "n", "--start", "-1", self.folder], 2,
             "--start には 0 から 999999999 までの数を指定して下さい。"),
            (["rename", "--add", "x", "--order", "size", self.folder], 2,
             "--order は --number か --reverse と共に指定して下さい。"),
            (["rename", "--add", "a:b", self.folder], 2, "ファイル名には次の文字は使えません。"),
            (["rename", "--add", "x"], 2, "FOLDER を指定して下さい。"),
            (["frobnicate"], 2, "不明なコマンドです: frobnicate"),
            (["times", self.folder], 2,
             "作成日時・更新日時のいずれか、または両方にチェックを入れて下さい。"),
            (["times", "--modified", "2024-02-30", self.folder], 2,
             "指定された日時が正しくありません。"),
            (["times", "--modified", "2024-07-05", missing], 2, "が見つかりません。"),
            (["list", "--scope", "some", self.folder], 2,
             "--scope には normal, hidden, all のどれかを指定して下さい。"),
            (["list", missing], 2, "有効なフォルダ名を入力して下さい。"),
            (["rename", "--add", "x", missing], 3, "フォルダが読み込めないため、処理は行いません。"),
            (["undo", "-x", self.folder], 0, ""),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                before = snapshot(self.folder)
                result = self.run_cli(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(snapshot(self.folder), before)

    def test_failing_targets_give_1_in_the_dry_run_and_the_run(self):
        make_files(self.folder, ["a.txt", "b.txt"])
        planned, rows, summary = self.dry_then_run(
            ["rename", "--replace", "a", "--with", "b", self.folder, "a.txt"], expect_code=1)
        self.assertEqual(planned[0]["reason"], "taken-by-other")
        self.assertEqual(rows[0]["reason"], "taken-by-other")
        self.assertEqual(summary["failed"], 1)
        self.assertEqual(contents_by_name(self.folder), {"a.txt": "a.txt", "b.txt": "b.txt"})

    def test_a_folder_held_by_another_job_is_refused_with_3(self):
        make_files(self.folder, ["a.txt"])
        held = os.open(self.folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(held, fcntl.LOCK_EX)
            result = self.run_cli("rename", "--add", "x", "-x", self.folder)
        finally:
            os.close(held)
        self.assertEqual(result.returncode, 3)
        self.assertIn("このフォルダは別の処理で変換中です。", result.stderr)
        self.assertEqual(os.listdir(self.folder), ["a.txt"])

    def test_an_old_log_that_cannot_go_is_refused_with_3_in_both(self):
        make_files(self.folder, ["a.txt"])
        os.mkdir(os.path.join(self.folder, "rivenor.log"))  # a folder is no log to replace
        for extra in ([], ["-x"]):
            with self.subTest(extra=extra):
                result = self.run_cli("rename", "--add", "x", "--log", *extra, self.folder)
                self.assertEqual(result.returncode, 3, result.stderr)
                self.assertIn("rivenor.log が開けないため、処理は行いません。", result.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)), ["a.txt", "rivenor.log"])


class TimesTest(CliCase):
    def epoch(self, text):
        value = datetime.datetime.fromisoformat(text)
        if value.tzinfo is None:
            value = value.replace(tzinfo=zoneinfo.ZoneInfo(os.environ.get("TZ", "UTC")))
        return int(value.timestamp())

    def mtime(self, rel):
        return int(os.lstat(os.path.join(self.folder, rel)).st_mtime)

    def test_batches_and_single_files(self):
        # args after the time, files and folders made, what gets the time
        cases = [
            ([], ["a.txt", "sub/b.txt"], ["a.txt"]),
            (["--subfolders"], ["a.txt", "sub/b.txt"], ["a.txt", "sub/b.txt"]),
            (["--subfolders", "--folders"], ["a.txt", "sub/b.txt"], ["a.txt", "sub", "sub/b.txt"]),
            (["FILE"], ["a.txt", "c.txt"], ["c.txt"]),
        ]
        for when in ("2024-07-05T09:03:00", "2024-07-05T09:03:00+09:00", "2001-02-03 04:05"):
            for args, files, changed in cases:
                with self.subTest(when=when, args=args):
                    shutil.rmtree(self.folder)
                    os.mkdir(self.folder)
                    make_files(self.folder, files)
                    for rel in snapshot(self.folder):
                        os.utime(os.path.join(self.folder, rel), (1e9, 1e9))
                    target = [os.path.join(self.folder, "c.txt")] if args == ["FILE"] else \
                        [*args, self.folder]
                    planned, _, summary = self.dry_then_run(["times", "--modified", when, *target])
                    self.assertEqual(len(planned), len(changed))
                    self.assertEqual(summary["changed"], len(changed))
                    for rel in snapshot(self.folder):
                        self.assertEqual(self.mtime(rel),
                                         self.epoch(when) if rel in changed else 1000000000, rel)

    def test_times_from_a_reference_file_or_shifted(self):
        make_files(self.folder, ["a.txt", "b.txt"])
        reference = os.path.join(self.scratch, "基準.txt")
        make_files(self.scratch, ["基準.txt"])
        os.utime(reference, (self.epoch("2011-11-11T11:11:11"),) * 2)
        cases = [
            (["--from", "file:" + reference], {"a.txt": "2011-11-11T11:11:11",
                                               "b.txt": "2011-11-11T11:11:11"}),
            (["--shift", "-1 01:00:00"], {"a.txt": "2020-01-01T11:00:00",
                                          "b.txt": "2020-01-01T11:00:00"}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                for name in ("a.txt", "b.txt"):
                    os.utime(os.path.join(self.folder, name), (self.epoch("2020-01-02T12:00:00"),) * 2)
                planned, _, _ = self.dry_then_run(["times", *args, self.folder])
                self.assertEqual(len(planned), 2)
                for name, when in expected.items():
                    self.assertEqual(self.mtime(name), self.epoch(when), name)
        bad = self.run_cli("times", "--shift", "soon", self.folder)
        self.assertEqual(bad.returncode, 2)
        self.assertIn("ずらす時間は ±[日 ]時:分:秒 の形で入力して下さい。", bad.stderr)

    def test_dry_run_shows_current_and_new_times(self):
        make_files(self.folder, ["a.txt"])
        os.utime(os.path.join(self.folder, "a.txt"), (self.epoch("2020-01-02T03:04:05"),) * 2)
        result = self.run_cli("times", "--modified", "2024-07-05T09:03:00", self.folder, "--json")
        rows, _ = self.json_lines(result)
        self.assertEqual(rows, [{"path": os.path.join(self.folder, "a.txt"),
                                 "old": "更新日時 = 2020/01/02 03:04:05",
                                 "new": "更新日時 = 2024/07/05 09:03:00", "outcome": "change",
                                 "reason": "", "text": "変更"}])
        table = self.run_cli("times", "--modified", "2024-07-05T09:03:00", self.folder)
        self.assertEqual(table.stdout, os.path.join(self.folder, "a.txt") +
                         "  更新日時 = 2020/01/02 03:04:05 → 更新日時 = 2024/07/05 09:03:00  [変更]"
                         "\n\n1件の日時を変更します。\n")


    def test_dry_run_is_the_runs_own_plan(self):
        """Each object's planned times, or why it gets none, are what the run then does."""
        make_files(self.folder, ["IMG_20240715_103000.jpg", "plain.txt", "sub/20230102_030405.jpg"])
        for rel in ("IMG_20240715_103000.jpg", "plain.txt", "sub/20230102_030405.jpg"):
            os.utime(os.path.join(self.folder, rel), (1e9, 1e9))
        planned, rows, summary = self.dry_then_run(
            ["times", "--from", "name", "--subfolders", self.folder])
        by_path = {os.path.relpath(r["path"], self.folder): r for r in planned}
        self.assertEqual({rel: (r["outcome"], r["reason"], r["text"]) for rel, r in by_path.items()},
                         {"IMG_20240715_103000.jpg": ("change", "", "変更"),
                          "plain.txt": ("unchanged", "no-times", "ファイル名に日付がありません"),
                          "sub/20230102_030405.jpg": ("change", "", "変更")})
        self.assertEqual(by_path["IMG_20240715_103000.jpg"]["new"], "更新日時 = 2024/07/15 10:30:00")
        self.assertEqual(summary["changed"], 2)
        self.assertEqual(summary["noTimes"], 1)
        for rel, row in by_path.items():
            if row["outcome"] == "change":
                when = row["new"].removeprefix("更新日時 = ").replace("/", "-")
                self.assertEqual(self.mtime(rel), self.epoch(when), rel)
        self.assertEqual(self.mtime("plain.txt"), 1000000000)


class ListTest(CliCase):
    def test_kinds_scopes_and_subfolders(self):
        make_files(self.folder, ["a.txt", ".h.txt", "d/b.txt", "d/e/c.txt", ".hd/x.txt"])
        f = self.folder + "/"
        cases = [
            ([], [f + "d/"]),
            (["--files"], [f + "a.txt"]),
            (["--files", "--scope", "hidden"], [f + ".h.txt", f + "a.txt"]),
            (["--folders", "--scope", "all"], [f + ".hd/", f + "d/"]),
            # The scope is of the entries listed; a hidden folder is still walked.
            (["--files", "--subfolders"],
             [f + "a.txt", f + "d/b.txt", f + "d/e/c.txt", f + ".hd/x.txt"]),
            (["--subfolders"], [f + "d/", f + "d/e/"]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                result = self.run_cli("list", *args, self.folder)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(sorted(result.stdout.splitlines()), sorted(expected))
                rows, summary = self.json_lines(self.run_cli("list", "--json", *args, self.folder))
                self.assertEqual(sorted(row["path"] for row in rows), sorted(expected))
                self.assertEqual(summary["count"], len(expected))

    def test_output_file_has_the_header_and_crlf(self):
        make_files(self.folder, ["a.txt"])
        output = os.path.join(self.scratch, "一覧.txt")
        result = self.run_cli("list", "--files", "-o", output, self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "正常に出力されました。\n")
        with open(output, "rb") as file:
            lines = file.read().decode("utf-8").split("\r\n")
        self.assertEqual(lines[1:], ["検索フォルダ：「" + self.folder + "」",
                                     "該当件数　　：「 1 件」（サブ フォルダは含まない）", "",
                                     self.folder + "/a.txt", ""])


class UndoTest(CliCase):
    def test_undo_plans_then_takes_the_run_back(self):
        make_files(self.folder, ["1.txt", "2.txt", "3.txt"])
        self.run_cli("rename", "--reverse", "-x", self.folder)
        self.assertEqual(contents_by_name(self.folder)["1.txt"], "3.txt")
        planned, _, summary = self.dry_then_run(["undo", self.folder])
        self.assertEqual(sorted((r["old"], r["new"]) for r in planned),
                         [("1.txt", "3.txt"), ("3.txt", "1.txt")])
        self.assertEqual(summary["restored"], 2)
        self.assertEqual(contents_by_name(self.folder),
                         {"1.txt": "1.txt", "2.txt": "2.txt", "3.txt": "3.txt"})
        history = [json.loads(line) for line in
                   self.run_cli("history", "--json", self.folder).stdout.splitlines()]
        self.assertEqual([(c["number"], c["kind"], c["objects"], c["state"]) for c in history[:-1]],
                         [(1, "rename", 3, "undone")])
        self.assertEqual(history[-1], {"summary": True, "changes": 1})
        # The change undone can be carried out again.
        redo_plan, _, redo_summary = self.dry_then_run(["redo", self.folder])
        self.assertEqual(redo_summary["redone"], 2)
        self.assertEqual(contents_by_name(self.folder)["1.txt"], "3.txt")
        self.run_cli("undo", "-x", self.folder)
        again = self.run_cli("undo", self.folder)
        self.assertEqual(again.returncode, 0)
        self.assertIn("元に戻せる変換はありません。", again.stdout)


    def test_undo_and_redo_take_a_timestamp_batch_in_its_turn(self):
        make_files(self.folder, ["a.txt", "b.txt"])
        for name in ("a.txt", "b.txt"):
            os.utime(os.path.join(self.folder, name), (1e9, 1e9))
        self.run_cli("rename", "--add", "x_", "-x", self.folder)
        done = self.run_cli("times", "--modified", "2024-07-05T09:03:00", "-x", self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        mtime = lambda name: int(os.lstat(os.path.join(self.folder, name)).st_mtime)
        changed = mtime("x_a.txt")
        self.assertNotEqual(changed, 1000000000)
        history = [json.loads(line) for line in
                   self.run_cli("history", "--json", self.folder).stdout.splitlines()]
        self.assertEqual([(c["kind"], c["objects"], c["state"]) for c in history[:-1]],
                         [("rename", 2, "done"), ("times", 2, "done")])
        self.assertEqual(history[1]["what"],
                         "タイムスタンプの変更: 指定した日時（更新日時 2024/07/05 09:03:00）")
        # The batch goes back first, its names untouched; then the run.
        planned, _, summary = self.dry_then_run(["undo", self.folder])
        self.assertEqual(sorted(os.path.basename(r["path"]) for r in planned), ["x_a.txt", "x_b.txt"])
        self.assertEqual(planned[0]["new"], "更新日時 = 2001/09/09 03:46:40")
        self.assertEqual(summary["restored"], 2)
        self.assertEqual(mtime("x_a.txt"), 1000000000)
        self.assertEqual(sorted(os.listdir(self.folder)), ["x_a.txt", "x_b.txt"])
        self.run_cli("undo", "-x", self.folder)
        self.assertEqual(sorted(os.listdir(self.folder)), ["a.txt", "b.txt"])
        # Redone in order: the run, then the batch.
        self.run_cli("redo", "-x", self.folder)
        _, _, redone = self.dry_then_run(["redo", self.folder])
        self.assertEqual(redone["redone"], 2)
        self.assertEqual(mtime("x_a.txt"), changed)


class StopTest(CliCase):
    """Ctrl+C pressed in the middle of a job, at a known call (interrupt_preload.c)."""

    def interrupted(self, args, at):
        env = dict(self.env, LD_PRELOAD=PRELOAD, RIVENOR_TEST_INTERRUPT=at)
        # A sanitized build wants its runtime first; the preloaded calls need none.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                     "verify_asan_link_order=0"]))
        return self.run_cli(*args, env=env)

    def test_times_stops_with_the_honest_summary(self):
        make_files(self.folder, [f"{i:03}.txt" for i in range(300)])
        for rel in snapshot(self.folder):
            os.utime(os.path.join(self.folder, rel), (1e9, 1e9))
        result = self.interrupted(["times", "--modified", "2024-07-05T09:03:00", "-x", "--json",
                                   self.folder], "utimensat:100")
        self.assertEqual(result.returncode, 130, result.stderr)
        _, summary = self.json_lines(result)
        changed = sum(1 for rel in snapshot(self.folder) if self.mtime(rel) != 1000000000)
        self.assertGreaterEqual(changed, 100)
        self.assertLess(changed, 300)
        self.assertEqual(summary["changed"], changed)
        self.assertTrue(summary["stopped"])
        self.assertEqual(summary["messages"][0], f"{changed}件のファイルを変更した所で中止しました。")

    def mtime(self, rel):
        return int(os.lstat(os.path.join(self.folder, rel)).st_mtime)

    def test_list_stops_and_writes_nothing(self):
        make_files(self.folder, [f"d{i:02}/e/f.txt" for i in range(40)])
        output = os.path.join(self.scratch, "list.txt")
        for args in (["--subfolders", self.folder], ["--subfolders", "-o", output, self.folder]):
            with self.subTest(args=args):
                result = self.interrupted(["list", *args], "getdents64:10")
                self.assertEqual(result.returncode, 130, result.stderr)
                self.assertEqual(result.stdout if "-o" not in args else "", "")
                self.assertFalse(os.path.exists(output))
        self.assertIn("出力処理を中止しました。", result.stdout)

    def test_rename_stops_between_renames(self):
        make_files(self.folder, [f"{i:03}.txt" for i in range(300)])
        result = self.interrupted(["rename", "--add", "x", "-x", "--json", self.folder],
                                  "renameat2:50")
        self.assertEqual(result.returncode, 130, result.stderr)
        _, summary = self.json_lines(result)
        renamed = sum(1 for name in os.listdir(self.folder) if name.startswith("x"))
        self.assertGreaterEqual(renamed, 50)
        self.assertLess(renamed, 300)
        self.assertEqual(summary["renamed"], renamed)
        self.assertEqual(summary["messages"][:2],
                         [f"{renamed}件のファイルを変換した所で中止しました。",
                          f"{300 - renamed}件のファイルは変換していません。"])
        self.assertEqual(len(os.listdir(self.folder)), 300)


class ProgressTest(CliCase):
    def stderr_on_terminal(self, *args):
        """stderr as a terminal shows it; stdout is a pipe as in a script."""
        master, slave = pty.openpty()
        child = subprocess.Popen([CLI, *args], stdout=subprocess.PIPE, stderr=slave, env=self.env)
        os.close(slave)
        shown = b""
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:  # the child closed the terminal
                break
            if not data:
                break
            shown += data
        os.close(master)
        child.communicate()
        return shown.decode()

    def test_a_progress_line_on_a_terminal_only_taken_off_at_the_end(self):
        make_files(self.folder, ["a.txt", "b.txt", "d/c.txt"])
        cases = [
            (["rename", "--add", "x", "-x", self.folder], "変換中・・・ 0／2"),
            (["list", "--subfolders", self.folder], "検索中・・・ 1フォルダ"),
            (["times", "--modified", "2024-07-05", "-x", self.folder], "日時を変更中・・・ 0／2"),
        ]
        for args, caption in cases:
            with self.subTest(args=args):
                shown = self.stderr_on_terminal(*args)
                self.assertTrue(shown.startswith("\r\x1b[K" + caption), repr(shown))
                self.assertTrue(shown.endswith("\r\x1b[K"), repr(shown))
                self.assertEqual(self.run_cli(*args).stderr, "")


class ProgramTest(CliCase):
    def test_help_of_each_command_and_the_version(self):
        for command in ("rename", "normalize", "convert", "times", "list", "undo", "redo",
                        "history"):
            with self.subTest(command=command):
                result = self.run_cli(command, "--help")
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout.startswith(f"使い方: rivenor-cli {command}"))
        self.assertRegex(self.run_cli("--version").stdout, r"^rivenor-cli \d+\.\d+\n$")

    def test_runs_with_no_display_and_no_toolkit(self):
        make_files(self.folder, ["a.txt"])
        env = {"PATH": "/usr/bin:/bin", "HOME": self.env["HOME"],
               "XDG_DATA_HOME": self.env["XDG_DATA_HOME"]}
        result = self.run_cli("rename", "--add", "x", "-x", self.folder, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.folder), ["xa.txt"])
        libraries = subprocess.run(["ldd", CLI], capture_output=True, text=True).stdout
        self.assertNotIn("libQt", libraries)


class CompletionTest(unittest.TestCase):
    FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                          "completion")

    def complete(self, *words):
        script = (f"source '{self.FOLDER}/rivenor-cli.bash'; COMP_WORDS=({' '.join(words)}); "
                  f"COMP_CWORD={len(words) - 1}; _rivenor_cli; printf '%s\\n' \"${{COMPREPLY[@]}}\"")
        out = subprocess.run(["bash", "-c", script], capture_output=True, text=True).stdout
        return sorted(out.split())

    def test_bash_completes_commands_and_each_commands_options(self):
        cases = [
            (["rivenor-cli", "''"], ["--help", "--version", "convert", "history", "list", "normalize",
                                     "redo", "rename", "times", "undo"]),
            (["rivenor-cli", "rename", "--del"], ["--delete-after", "--delete-before",
                                                  "--delete-first", "--delete-last"]),
            (["rivenor-cli", "times", "--mo"], ["--modified"]),
            (["rivenor-cli", "list", "--scope", "''"], ["all", "hidden", "normal"]),
            (["rivenor-cli", "undo", "-"], ["--execute", "--help", "--json", "-x"]),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(self.complete(*words), expected)

    @unittest.skipUnless(shutil.which("zsh"), "zsh is not installed")
    def test_zsh_completion_parses(self):
        result = subprocess.run(["zsh", "-n", os.path.join(self.FOLDER, "_rivenor-cli")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    CLI, PRELOAD = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
