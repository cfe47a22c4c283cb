/*
 * Builds the forms runtime's error values: each factory returns a RuntimeError with a fixed
 * number, a Spanish description and its English text.
 */
#include "forms/runtime_error.h"

#include <utility>

namespace forms {

// Bases are built before members, so std::runtime_error copies the full Spanish text before
// description is moved from; what() therefore returns the Spanish description.
RuntimeError::RuntimeError(int number, std::string description, std::string english_description)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      english_description_(std::move(english_description)) {}

RuntimeError RuntimeError::invalid_argument() {
  return {5, "Llamada a procedimiento o argumento no válidos",
          "Invalid procedure call or argument"};
}

RuntimeError RuntimeError::type_mismatch() {
  return {13, "No coinciden los tipos", "Type mismatch"};
}

RuntimeError RuntimeError::invalid_property_value() {
  return {380, "El valor de la propiedad no es válido", "Invalid property value"};
}

RuntimeError RuntimeError::object_required() {
  return {424, "Se requiere un objeto", "Object required"};
}

RuntimeError RuntimeError::member_not_supported() {
  return {438, "El objeto no acepta esta propiedad o método",
          "Object doesn't support this property or method"};
}

RuntimeError RuntimeError::component_failed(std::string detail) {
  // An empty detail leaves both texts ending in a colon and a space.
  return {-2147467259, "Error no especificado: " + detail, "Unspecified error: " + detail};
}

}  // namespace forms
