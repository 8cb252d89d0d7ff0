// The UI host switch: default answers with no host, dispatch to an installed host, the scripted
// host of the test-support library, and the in-memory controls.
#include "dwhost/ui.h"

#include <gtest/gtest.h>

#include "dwhost/controls.h"
#include "dwtesting/scripted_ui_host.h"

namespace {

// Runs message boxes, engine dialogs and in-memory controls without a real user interface. With no
// host installed, a box is answered by its default button and its text goes to stderr; with a
// scripted host, queued answers are used first and what was shown is recorded. The installed host
// is shared state, so the scoped objects have to put back what was there before, or later tests
// would get scripted answers. The control tests need no host and work on objects of their own.
struct DefaultCase {
  unsigned style;
  int answer;
};

class DefaultButton : public testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultButton, AnswersWithNoHost) {
  // A host left installed by another test would answer in place of the defaults, so the test stops
  // here in that case.
  ASSERT_EQ(dwhost::InstalledUiHost(), nullptr);
  testing::internal::CaptureStderr();
  int answer = dwhost::MessageBox("Replace the file?", "Discwright", GetParam().style);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, GetParam().answer);
  EXPECT_NE(err.find("Discwright"), std::string::npos);
  EXPECT_NE(err.find("Replace the file?"), std::string::npos);
}

// The default-button bits pick the answer by position among the buttons the style shows: with Yes,
// No and Cancel, the second is No and the third Cancel. With Retry and Cancel, the second is
// Cancel. Icon and modality bits are mixed in to show that they leave the answer alone.
INSTANTIATE_TEST_SUITE_P(
    Styles, DefaultButton,
    testing::Values(DefaultCase{MB_OK, IDOK}, DefaultCase{MB_OK | MB_ICONEXCLAMATION, IDOK},
                    DefaultCase{MB_OKCANCEL, IDOK},
                    DefaultCase{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                    DefaultCase{MB_YESNO | MB_ICONQUESTION, IDYES},
                    DefaultCase{MB_YESNO | MB_DEFBUTTON2 | MB_TASKMODAL, IDNO},
                    DefaultCase{MB_YESNOCANCEL, IDYES},
                    DefaultCase{MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
                    DefaultCase{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                    DefaultCase{MB_RETRYCANCEL | MB_ICONSTOP, IDRETRY},
                    DefaultCase{MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_SYSTEMMODAL, IDCANCEL},
                    DefaultCase{MB_OK | MB_SETFOREGROUND | MB_ICONINFORMATION, IDOK}));

TEST(EngineDialogs, DefaultsWithNoHost) {
  struct {
    dwhost::EngineDialog::Kind kind;
    int answer;
  } const cases[] = {
      {dwhost::EngineDialog::Kind::InvalidName, dwhost::kDialogCancel},
      {dwhost::EngineDialog::Kind::ConfirmFileReplace, dwhost::kDialogNo},
      {dwhost::EngineDialog::Kind::ConfirmFolderReplace, dwhost::kDialogNo},
      {dwhost::EngineDialog::Kind::Retry, dwhost::kDialogCancel},
  };
  // With nobody to ask, the answers are the ones that change nothing: a replace is refused, and a
  // bad name or a retry is cancelled.
  for (const auto& c : cases) {
    dwhost::EngineDialog dialog;
    dialog.kind = c.kind;
    dialog.caption = "Caption";
    dialog.lines = {"first line"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(dwhost::ShowEngineDialog(dialog), c.answer);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("first line"), std::string::npos);
  }
}

TEST(ScriptedHost, RecordsAndAnswersInOrder) {
  dwtesting::ScopedUiHost ui;
  ui->Answer(IDNO);
  // Answers are taken in the order queued, whichever kind of box asks, so this one waits for the
  // engine dialog after the first message box. The name is written back into the caller's dialog.
  ui->AnswerWithName(dwhost::kDialogRename, "NEWNAME.TXT");
  EXPECT_EQ(dwhost::MessageBox("one", "Discwright", MB_YESNO), IDNO);
  dwhost::EngineDialog dialog;
  dialog.kind = dwhost::EngineDialog::Kind::InvalidName;
  dialog.name = "bad name?.txt";
  EXPECT_EQ(dwhost::ShowEngineDialog(dialog), dwhost::kDialogRename);
  EXPECT_EQ(dialog.name, "NEWNAME.TXT");
  // The script is used up: defaults answer.
  EXPECT_EQ(dwhost::MessageBox("two", "Discwright", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  // A default set on the host outranks the button rule: MB_DEFBUTTON2 on a Yes/No box would
  // otherwise give IDNO.
  ui->SetDefaultAnswer(IDYES);
  EXPECT_EQ(dwhost::MessageBox("three", "Discwright", MB_YESNO | MB_DEFBUTTON2), IDYES);
  dwhost::BeginWaitCursor();
  dwhost::Beep();
  EXPECT_EQ(ui->waitCursorDepth(), 1);
  dwhost::EndWaitCursor();
  EXPECT_EQ(ui->waitCursorDepth(), 0);
  EXPECT_EQ(ui->beeps(), 1);
  // Boxes answered by default are recorded too, not just those that used up a queued answer.
  EXPECT_EQ(ui->BoxTexts(), (std::vector<std::string>{"one", "two", "three"}));
  ASSERT_EQ(ui->dialogs().size(), 1u);
  EXPECT_EQ(ui->dialogs()[0].dialog.name, "bad name?.txt");  // recorded as shown
}

// Scopes nest like a stack: each puts back the host it found, ending with none. A scope can use a
// host passed in or bring its own.
TEST(ScriptedHost, ScopeRestoresPreviousHost) {
  dwtesting::ScriptedUiHost outer;
  {
    dwtesting::ScopedUiHost a(outer);
    {
      dwtesting::ScopedUiHost inner;
      EXPECT_EQ(dwhost::InstalledUiHost(), &inner.host());
    }
    EXPECT_EQ(dwhost::InstalledUiHost(), &outer);
  }
  EXPECT_EQ(dwhost::InstalledUiHost(), nullptr);
}

TEST(MemoryControls, ProgressClampsStepsAndWraps) {
  dwhost::MemoryProgress p;
  p.SetRange32(0, 50);
  p.SetStep(20);
  // SetPos returns the position before the call, here 0, while the new one is cut to the top of
  // the range, 50.
  EXPECT_EQ(p.SetPos(70), 0);
  EXPECT_EQ(p.GetPos(), 50);
  p.SetPos(10);
  p.StepIt();
  EXPECT_EQ(p.GetPos(), 30);
  // From 30 this step lands exactly on 50 and stays there; the next would reach 70 and goes back
  // to 0. Wrapping already at 50 would leave 20 after both steps.
  p.StepIt();
  p.StepIt();  // past the top: starts over
  EXPECT_EQ(p.GetPos(), 0);
  EXPECT_EQ(p.OffsetPos(-5), 0);
  EXPECT_EQ(p.GetPos(), 0);
  EXPECT_EQ(p.calls().front(), "SetRange32 0 50");
}

TEST(MemoryControls, EditSelectAllAndReplace) {
  dwhost::MemoryEdit e;
  e.SetWindowText("status");
  e.SetSel(0, -1);
  e.ReplaceSel("Writing track 1");
  EXPECT_EQ(e.GetWindowText(), "Writing track 1");
  e.SetSel(-1, 0);  // caret to the end, nothing selected
  e.ReplaceSel("\r\nDone");
  EXPECT_EQ(e.GetWindowText(), "Writing track 1\r\nDone");
  // The end of a selection is exclusive: "Writing " takes positions 0 to 7, so 8 to 13 covers the
  // five letters of "track".
  e.SetSel(8, 13);
  e.ReplaceSel("TRACK");
  EXPECT_EQ(e.GetWindowText(), "Writing TRACK 1\r\nDone");
  // One SetWindowText, three SetSel and three ReplaceSel make 7; reading the text is not recorded.
  EXPECT_EQ(e.calls().size(), 7u);
}

}  // namespace
