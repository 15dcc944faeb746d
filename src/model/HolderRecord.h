#pragma once
// Who holds each combination, from every source, and what a row, a line or
// the evidence says about it. Three sources of three strengths feed it:
// declared (the owner index of the last run: likely owners), named by the
// system (the X server's list of grabs), and seen in the act (a press
// received, a grab taken). A holder the system named wins over a likely one;
// it is dropped when a later run finds the combination free, and a server's
// answer when the server no longer gives it. The window, the command line and
// the tests ask it, and only format.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/OwnerIndex.h"
#include "model/clsKey.h"
#include "platform/HolderNaming.h"
#include "platform/PressWatch.h"

namespace qv {

// What the system says of the keys that the last probe found held: each held
// key in list order, the programs it names for each (none where it names
// none), and its note where it could not say.
struct THeldKeyHolders {
  std::vector<const TKey*> Keys;
  std::vector<std::vector<platform::TNamedHolder>> Holders;
  std::string Note;
};
// Asks the namer once, after the run (asking may change the keyboard map for
// a moment); nothing is asked when no key is held.
THeldKeyHolders NameHeldKeyHolders(const TKeyList& list, platform::IHolderNamer& namer);

class THolderRecord {
 public:
  // The declarations of the last run.
  void SetDeclared(TOwnerIndex owners) { FDeclared = std::move(owners); }
  const TOwnerIndex& Declared() const { return FDeclared; }

  // A run probed these keys: a holder named earlier no longer holds what it
  // finds free.
  void RunFinished(const TKeyList& keys);
  // The system's answer for the held keys of a run (no note): the holders it
  // names replace those named before; a holder that the server itself named
  // earlier and no longer names is dropped. Returns how many combinations it
  // named a holder for.
  int SystemNamed(const THeldKeyHolders& named);
  // A press was seen: a held one names its receiver, one delivered to the
  // focused window says that nobody holds the combination, and one that a
  // low-level keyboard hook took names nobody (the likely owners stand).
  void PressSeen(const platform::TObservedPress& press);
  // The holders of the combination as seen in the act (taking it), replacing
  // what was named; none forgets them.
  void SetNamed(TModChord chord, int keyCode, std::vector<platform::TNamedHolder> holders);

  // The programs named for the combination; empty when none.
  std::vector<platform::TNamedHolder> NamedHoldersOf(TModChord chord, int keyCode) const;
  // The likely owners that the declarations give.
  std::vector<const TOwnerBinding*> DeclaredOwnersOf(TModChord chord, int keyCode) const {
    return FDeclared.OwnersOf(chord, keyCode);
  }
  // One line: a named holder wins over the likely ones:
  // "Alt+Ctrl+T: held by xbindkeys (pid 4711, ...); named by the X server",
  // "Alt+Ctrl+T: held by another program; likely xterm (...)", "Win+F11: free".
  std::string Line(TModChord chord, int keyCode, bool held) const;
  // The evidence of every source, several lines ended by CR LF.
  std::string Evidence(TModChord chord, int keyCode, bool held) const;

 private:
  TOwnerIndex FDeclared;
  std::map<std::pair<TModChord, int>, std::vector<platform::TNamedHolder>> FNamed;
};

}  // namespace qv
