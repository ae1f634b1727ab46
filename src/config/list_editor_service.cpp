// The slot of the first-run editor.
#include "list_editor_service.h"

#include "config/prompt_list_editor.h"
#include "platform/service_slot.h"

namespace zk {
namespace {

PromptListEditor prompt_editor;
ServiceSlot<ListEditorService> editor_slot;

} // namespace

ListEditorService& list_editor_service() { return editor_slot.get(prompt_editor); }

ListEditorService* install_list_editor_service(ListEditorService* service) {
    return editor_slot.install(service);
}

} // namespace zk
