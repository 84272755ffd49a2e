# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Message catalogs: the German catalogs compiled from po/de/<domain>.po, the object library
# korvex_german_catalogs that carries them into a program, and the update-po target that
# refreshes the templates and merges them into the translations.

find_program(MSGFMT msgfmt REQUIRED)
find_program(MSGMERGE msgmerge REQUIRED)

add_executable(embedcatalogs ${CMAKE_SOURCE_DIR}/tools/embedcatalogs.cpp)
target_link_libraries(embedcatalogs PRIVATE korvex_i18n)

# Compiles <po_dir>/<domain>.po for each domain into <folder>/locale/de/LC_MESSAGES/<domain>.mo
# and makes an object library <name> whose generated source carries them as read-only data.
# A program linking it translates with no files beside it, also after strip. Sets
# <name>_FILES to the compiled catalogs.
function(korvex_catalog_library name po_dir folder)
  set(files)
  set(paths)
  foreach(domain IN LISTS ARGN)
    set(path locale/de/LC_MESSAGES/${domain}.mo)
    set(mo ${folder}/${path})
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/locale/de/LC_MESSAGES
      COMMAND ${MSGFMT} --check -o ${mo} ${po_dir}/${domain}.po
      DEPENDS ${po_dir}/${domain}.po
      COMMENT "Compiling the catalog ${mo}"
      VERBATIM)
    list(APPEND files ${mo})
    list(APPEND paths ${path})
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND embedcatalogs ${source} ${folder} ${paths}
    DEPENDS embedcatalogs ${files}
    COMMENT "Writing the catalogs of ${name} into a source file"
    VERBATIM)
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PUBLIC korvex_i18n)
  set(${name}_FILES ${files} PARENT_SCOPE)
endfunction()

set(KORVEX_DOMAINS default vclrtl dialogs units)
set(KORVEX_CATALOG_DIR ${CMAKE_BINARY_DIR}/catalogs)
korvex_catalog_library(korvex_german_catalogs ${CMAKE_SOURCE_DIR}/po/de ${KORVEX_CATALOG_DIR}
                       ${KORVEX_DOMAINS})
add_custom_target(korvex_catalogs DEPENDS ${korvex_german_catalogs_FILES})

# Developers run this after changing texts: fresh templates, merged into the translations.
set(update_po_commands)
foreach(domain IN LISTS KORVEX_DOMAINS)
  list(APPEND update_po_commands
    COMMAND ${MSGMERGE} --quiet --update --backup=none --no-wrap
            ${CMAKE_SOURCE_DIR}/po/de/${domain}.po ${CMAKE_SOURCE_DIR}/po/${domain}.pot)
endforeach()
add_custom_target(update-po
  COMMAND bash ${CMAKE_SOURCE_DIR}/po/extract.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
          ${CMAKE_SOURCE_DIR}/po
  ${update_po_commands}
  COMMENT "Extracting the texts into po/*.pot and merging them into po/de/*.po"
  VERBATIM)
add_dependencies(update-po korvex_mainwin korvex_widgets)
