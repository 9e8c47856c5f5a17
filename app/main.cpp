#include <optional>

#include "app/AppDelegate.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/uikit/UIApplicationMain.h"

int main(int argc, char* argv[]) {
    // On a device this call never returns; here it does, and a failed start must not look like
    // success.
    return UIApplicationMain(argc, argv, std::nullopt, NSStringFromClass(classOf<AppDelegate>()));
}
