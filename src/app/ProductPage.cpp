#include "app/ProductPage.h"

namespace harkwell {

bool ShowProductPageOnce(GuessSettingFile& settings, Shell& shell, const std::function<bool()>& open)
{
    if (settings.ProductPageShown() == kProgramVersion || !shell.HasWebBrowser()) return false;
    if (!open()) return false;
    // A settings file that cannot be written has said why; the page then greets again next time.
    (void)settings.SetProductPageShown(kProgramVersion);
    return true;
}

}  // namespace harkwell
