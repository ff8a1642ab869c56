#include "ZeveDed/FrontEnd/InputActionTagHandler.h"

#include <cstring>
#include <string>

#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/InputManager.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"

namespace {

void SetAttribute(qlr::RichTextWidget::RichTextAttribute& attribute, const char* name, const char* value)
{
    attribute.name.Set(name);
    attribute.value.Set(value);
}

} // namespace

unsigned InputActionTagHandler::UnitMask()
{
    SessionMenus* game = GetSessionMenus();
    qlr::Instance* unit = game ? game->GetControlledActor() : nullptr;
    const qlr::Class* cls = unit ? unit->GetClass() : nullptr;
    if (!cls)
        return 0;
    static const char* const kinds[] = {"Character", "GroundVehicle", "Aircraft", "NavalVehicle"};
    for (unsigned i = 0; i < 4; ++i) {
        if (cls->IsInherited(kinds[i]))
            return 1024u << i;
    }
    return 0;
}

bool InputActionTagHandler::Translate(qlr::SString<64>& name,
                                      qlr::Array<qlr::RichTextWidget::RichTextAttribute>& attributes)
{
    if (std::strcmp(name.cstr(), "inputaction") != 0)
        return false;
    const char* action = nullptr;
    for (unsigned i = 0; i < attributes.Count(); ++i) {
        if (std::strcmp(attributes[i].name.cstr(), "id") == 0)
            action = attributes[i].value.cstr();
    }
    InputManager* controls = GetInputManager();
    if (!action || !controls)
        return false;
    SessionMenus* game = GetSessionMenus();
    const bool controller = game && game->PrefersController();
    const unsigned deviceMask = controller ? 0x80000000u : 0x60000000u;
    KeyBindingText binding;
    if (!controls->FindBinding(action, controller, deviceMask, UnitMask(), binding))
        return false;
    if (controller && !binding.image.empty()) {
        name.Set("image");
        attributes.Clear();
        attributes.Insert(qlr::RichTextWidget::RichTextAttribute());
        SetAttribute(attributes[0], "id", binding.image.c_str());
        return true;
    }
    std::string value = binding.key;
    if (binding.control)
        value = "#in_key_control + " + binding.key;
    else if (binding.alt)
        value = "#in_key_alt + " + binding.key;
    else if (binding.shift)
        value = "#in_key_shift + " + binding.key;
    name.Set("text");
    attributes.Clear();
    attributes.Insert(qlr::RichTextWidget::RichTextAttribute());
    attributes.Insert(qlr::RichTextWidget::RichTextAttribute());
    SetAttribute(attributes[0], "value", value.c_str());
    SetAttribute(attributes[1], "color", "255,172,9,255");
    return true;
}
