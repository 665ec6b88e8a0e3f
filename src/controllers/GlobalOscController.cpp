#include "controllers/GlobalOscController.h"

GlobalOscController::GlobalOscController() = default;
GlobalOscController::~GlobalOscController() = default;

void GlobalOscController::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;

    enabled = shouldBeEnabled;
    sendChangeMessage();
}
