#pragma once

namespace forms {

// Class init for the picture's widget type: assistive tools (screen readers, switch access,
// voice control) see each picture as a push button named after what it shows, with one
// action, "click", that makes the same Click as the pointer. A push button rather than a
// link: a click does something in this program (plays a station, opens its player window),
// it does not follow an address in a document. The picture still never takes the focus.
void use_picture_accessible(void* widget_class, void* class_data);

}  // namespace forms
