/*
 * Ends the application's modal run by one of two calls, without touching window_ or reading the
 * sender.
 */
#include "app/EditorController.h"

#include "platform/appkit/Application.h"

namespace pellum {

KIT_DEFINE_CLASS(EditorController, kit::Object, 0)

void EditorController::ok(kit::Object* sender) {
    (void)sender;
    kit::Application::shared().stopModal();
}

void EditorController::revert(kit::Object* sender) {
    (void)sender;
    kit::Application::shared().abortModal();
}

}  // namespace pellum
