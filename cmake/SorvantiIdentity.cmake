# What the program says about itself, from one place: the project's version and the names
# below feed the version record, the project settings, the desktop entry, the AppStream
# metainfo and the package. Code reads them from the generated header "app/identity.h"
# (link sorvanti_identity).

# One id for the desktop to match windows to the launcher: the GTK application, the desktop
# entry's file name, the AppStream id, the icon name and the window class.
set(SORVANTI_APP_ID "org.sorvanti.Sorvanti")
set(SORVANTI_PRODUCT_NAME "Sorvanti")
# No single maker or author stands behind the program: the project and its authors do.
set(SORVANTI_COMPANY_NAME "Proyecto Sorvanti")
set(SORVANTI_COPYRIGHT_HOLDER "Los autores de Sorvanti")
set(SORVANTI_EXECUTABLE_NAME "sorvanti")
# The version record names the file as its format always has, with the Windows extension.
set(SORVANTI_ORIGINAL_FILENAME "${SORVANTI_EXECUTABLE_NAME}.exe")

# 1.0.0 gives the four-part version 1.0.0.0 and the version text "1.00" (minor in two digits).
set(SORVANTI_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(SORVANTI_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(SORVANTI_VERSION_PATCH ${PROJECT_VERSION_PATCH})
set(SORVANTI_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
if(PROJECT_VERSION_MINOR LESS 10)
  set(SORVANTI_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR}")
else()
  set(SORVANTI_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/app/identity.h.in
               ${PROJECT_BINARY_DIR}/generated/app/identity.h @ONLY)
add_library(sorvanti_identity INTERFACE)
target_include_directories(sorvanti_identity INTERFACE ${PROJECT_BINARY_DIR}/generated)
