/*
 * Chooses between two prepared texts each frame, depending on whether a code is there.
 */
#include "pc_ui/page_code_text.h"

#include "core/ui/text.h"
#include "pc_ui/ui_web_page_code.h"

namespace tiltaim {

void PageCodeText::on_update() {
  Text* text = _text.get();
  if (!text) return;
  const UIWebPageCode* code = _code.get();
  // A missing code object counts as no code.
  const std::string& wanted = code && code->code().size > 0 ? _withCode : _withoutCode;
  if (text->text != wanted) text->text = wanted;
}

}  // namespace tiltaim
