#pragma once
// One test run, the same for every front end: the probe's answers for a list
// of combinations, then the declarations of their owners, read once. The
// front ends build the list and format what the run found.

#include <string>

#include "model/OwnerIndex.h"
#include "model/ProbeSession.h"
#include "model/clsKey.h"

namespace qv {

class THotkeyTestRun {
 public:
  // The session and the sources must outlive the run.
  THotkeyTestRun(TProbeSession& session, const TOwnerSources& sources) : FSession(session), FSources(sources) {}

  // Probes every key of the list in one batch, then reads the declarations
  // once, after the probe, so that what runs is seen as the probe saw it.
  // Where the session says so (Wayland), what the desktop's registry binds for
  // a running holder is held too. Without owners only that registry is read,
  // where it counts, and nothing otherwise. A lookup that fails costs the
  // owners (OwnerError says why), never the probe's answers. Raises
  // platform::EProbeUnavailable when the system cannot be probed.
  void Run(TKeyList& keys, bool withOwners = true);

  // What the last run read; empty before it and without owners.
  const TOwnerIndex& Owners() const { return FOwners; }
  TOwnerIndex TakeOwners() { return std::move(FOwners); }
  // Why the owners could not be read; empty when they were.
  const std::string& OwnerError() const { return FOwnerError; }
  // What the user should know about what the last run could see.
  std::string Notice() const;

 private:
  TProbeSession& FSession;
  const TOwnerSources& FSources;
  TOwnerIndex FOwners;
  std::string FOwnerError;
  std::vector<std::string> FRegistryFound;
};

}  // namespace qv
