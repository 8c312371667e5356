/*
 * Loads the program's icon, or the system's in its place.
 */
#include "icon.h"

namespace forms::win32 {

Icons LoadMainIcons(HINSTANCE instance) {
  Icons icons;
  icons.icon = LoadIconW(instance, L"MAINICON");
  if (icons.icon) {
    // Without LR_SHARED the caller owns this handle; LoadIconW's are shared.
    icons.smallIcon = static_cast<HICON>(LoadImageW(
        instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  } else {
    icons.icon = LoadIconW(nullptr, IDI_APPLICATION);
  }
  return icons;
}

}  // namespace forms::win32
