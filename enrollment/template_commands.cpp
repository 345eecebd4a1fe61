#include "enrollment/template_commands.h"

#include "enrollment/template_file.h"
#include "pages/base_page.h"

namespace enrollment {

void OnDeleteFile(pages::CBasePage& page) {
    if (!DeleteTemplateFile()) page.MessageBox("FAIL !!!");
    // The identified record may be gone: Estimate and Learning go off either way.
    if (page.Traits().usesControlStateTable) page.UpdateControlStates(page.Ids().deleteFile, 1, 1);
}

}  // namespace enrollment
