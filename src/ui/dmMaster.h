#pragma once
// The About box's data: built the first time the user asks for it, kept until
// the program ends. The window toolkits draw it; this decides what it says.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VersionRecord.h"
#include "model/QVdecl.h"

namespace qv::ui {

// The program's web page and contact address, defined with its version.
inline constexpr const char* ProgramWebPage = version::WebPage;
inline constexpr const char* ContactEmail = version::ContactEmail;

struct TRgb {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

// The task-dialog style About box. Lines may carry bold spans between "<b>" and "</b>".
struct TAboutDialog {
  std::string Title = std::string("About ") + version::ProductName;
  std::string Instruction;
  TRgb InstructionColor{0, 51, 153};
  std::vector<std::string> Content;
  // The header band: its text, gradient (top to bottom) and text colour.
  std::string HeaderText;
  TRgb HeaderStart;
  TRgb HeaderEnd;
  TRgb HeaderTextColor{239, 239, 239};
  // The expandable footer area and its toggle texts.
  std::vector<std::string> ExpandedLines;
  std::string ExpandText = "More information";
  std::string CollapseText = "Less information";
  std::string HelpLinkText = "Visit program page";
  std::string HelpLinkTarget = ProgramWebPage;
  // The button that closes the box.
  std::string CloseText = "Close";
};

// A piece of a line, bold or not.
struct TTextSpan {
  std::string Text;
  bool Bold = false;
  friend bool operator==(const TTextSpan&, const TTextSpan&) = default;
};
// Splits a line at its "<b>" and "</b>" marks.
std::vector<TTextSpan> BoldSpans(const std::string& line);

class TMasterDataModule {
 public:
  explicit TMasterDataModule(TReleaseType releaseType = BuildReleaseType);

  const TAboutDialog& jsDlgAbout() const { return FAbout; }
  // The dialog's link: opens the program's web page and leaves the dialog open.
  void jsDlgAboutHelpLinkClick(bool& Handled);

 private:
  void AfterConstruction(TReleaseType releaseType);
  TAboutDialog FAbout;
};

// The one module, created on first use.
TMasterDataModule& GetMasterDataModule();
// Whether anything has asked for it yet.
bool MasterDataModuleExists();
// Program end: empties the holder first, then frees the module it held.
void FreeMasterDataModule();

}  // namespace qv::ui
