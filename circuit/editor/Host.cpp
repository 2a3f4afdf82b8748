/*
 * Copies the program's settings, field by field, into one record owned by the host, which the
 * database reads through Options. The record is refilled on each call, so references handed out
 * earlier also show the new values.
 */
#include "circuit/editor/Host.h"

#include "circuit/settings/Settings.h"

namespace zelk::ui {

const zelk::TDatabaseSettings& THost::Options() const {
  const TSettings& o = settings_;
  zelk::TDatabaseSettings& d = databaseView_;
  // A field left out of this list would keep its previous value in the view.
  d.UseAcousticMessage = o.UseAcousticMessage;
  d.UndoAfterSave = o.UndoAfterSave;
  d.DefaultClockTableIndex = o.DefaultClockTableIndex;
  d.DefaultZoomLevel = o.DefaultZoomLevel;
  d.DefBoxText = o.DefBoxText;
  d.DefBordered = o.DefBordered;
  d.DefOpaque = o.DefOpaque;
  d.DefShadowed = o.DefShadowed;
  d.DefBackGndColor = static_cast<uint32_t>(o.DefBackGndColor);
  d.DefBorderColor = static_cast<uint32_t>(o.DefBorderColor);
  d.DefShadowColor = static_cast<uint32_t>(o.DefShadowColor);
  d.DefFontNameIndex = o.DefFontNameIndex;
  d.DefFontHeightIndex = o.DefFontHeightIndex;
  d.DefFontColor = static_cast<uint32_t>(o.DefFontColor);
  d.DefFontBold = o.DefFontBold;
  d.DefFontItalic = o.DefFontItalic;
  d.DefTextMargin = o.DefTextMargin;
  d.DefTextAlign = o.DefTextAlign;
  d.DefArrowProperties = o.DefArrowProperties;
  // The two records name these last fields differently, so match them by meaning.
  d.DefaultIntTimerRow = o.DefaultIntTimerIndex;
  d.MessageLimit = o.MaxAnimationMessages;
  return d;
}

}  // namespace zelk::ui
