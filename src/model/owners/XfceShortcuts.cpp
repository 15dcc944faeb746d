// Xfce's xfce4-keyboard-shortcuts.xml, an xfconf channel:
//   <channel name="xfce4-keyboard-shortcuts" version="1.0">
//     <property name="commands" type="empty">
//       <property name="default" type="empty">
//         <property name="&lt;Alt&gt;F2" type="string" value="xfce4-appfinder --collapsed"/>
//       </property>
//       <property name="custom" type="empty">
//         <property name="&lt;Primary&gt;&lt;Alt&gt;t" type="string" value="exo-open --launch TerminalEmulator"/>
//         <property name="override" type="bool" value="true"/>
//       </property>
//     </property>
//     <property name="xfwm4" type="empty"> ... the window manager's, alike ... </property>
//   </channel>
// The custom set, where there is one, replaces the default set. An accelerator
// is GTK's: modifiers in angle brackets, then a keysym.

#include "model/owners/MiniXml.h"
#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"

namespace qv {

namespace {

using owners::TXmlElement;

const TXmlElement* NamedProperty(const TXmlElement& parent, std::string_view name) {
  for (const TXmlElement& child : parent.Children) {
    const std::string* childName = child.Attribute("name");
    if (child.Name == "property" && childName && *childName == name) return &child;
  }
  return nullptr;
}

void AddAccelerator(const TXmlElement& property, const std::string& holder, owners::TReadingBuilder& builder) {
  const std::string* name = property.Attribute("name");
  const std::string* type = property.Attribute("type");
  const std::string* value = property.Attribute("value");
  if (!name || !type || *type != "string" || !value) return;
  const std::string written(owners::TrimView(*name));
  const owners::TParsedKeys parsed = owners::ParseGtkAccelerator(written);
  if (!parsed.Problem.empty()) {
    builder.Note(property.Line, written + ": " + parsed.Problem + "; skipped");
    return;
  }
  builder.Add(parsed.Keys, written, owners::CommandText(*value), holder, property.Line);
}

}  // namespace

TOwnerReading ParseXfceShortcuts(const std::string& text, const std::string& file, const TKeyCodeMap&) {
  owners::TReadingBuilder builder("Xfce", file);
  const std::optional<TXmlElement> parsed = owners::ParseXmlOrNote(text, builder);
  if (!parsed) return builder.Take();
  const TXmlElement& root = *parsed;
  if (root.Name != "channel") {
    builder.Note(0, "not read: no xfconf channel");
    return builder.Take();
  }
  const std::pair<const char*, const char*> groups[] = {{"commands", "xfsettingsd"}, {"xfwm4", "xfwm4"}};
  for (const auto& [group, holder] : groups) {
    const TXmlElement* set = NamedProperty(root, group);
    if (!set) continue;
    const TXmlElement* chosen = NamedProperty(*set, "custom");
    if (!chosen) chosen = NamedProperty(*set, "default");
    if (!chosen) continue;
    for (const TXmlElement& property : chosen->Children) {
      if (property.Name == "property") AddAccelerator(property, holder, builder);
    }
  }
  return builder.Take();
}

}  // namespace qv
