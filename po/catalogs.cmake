# Message catalogs: the German catalogs compiled from po/de/<domain>.po, the tool that appends
# them to a program file, and the update-po target that refreshes the templates and merges
# them into the translations.

find_program(MSGFMT msgfmt REQUIRED)
find_program(MSGMERGE msgmerge REQUIRED)

set(KORVEX_DOMAINS default vclrtl dialogs units)
set(KORVEX_CATALOG_DIR ${CMAKE_BINARY_DIR}/catalogs)
set(KORVEX_CATALOGS)
set(KORVEX_CATALOG_PATHS)
foreach(domain IN LISTS KORVEX_DOMAINS)
  set(path locale/de/LC_MESSAGES/${domain}.mo)
  set(mo ${KORVEX_CATALOG_DIR}/${path})
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_CATALOG_DIR}/locale/de/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${mo} ${CMAKE_SOURCE_DIR}/po/de/${domain}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/de/${domain}.po
    COMMENT "Compiling the German catalog ${domain}"
    VERBATIM)
  list(APPEND KORVEX_CATALOGS ${mo})
  list(APPEND KORVEX_CATALOG_PATHS ${path})
endforeach()
add_custom_target(korvex_catalogs DEPENDS ${KORVEX_CATALOGS})

add_executable(embedcatalogs ${CMAKE_SOURCE_DIR}/tools/embedcatalogs.cpp)
target_link_libraries(embedcatalogs PRIVATE korvex_i18n)

# Appends the German catalogs to the target's file after every link; a changed catalog
# relinks the target.
function(korvex_embed_catalogs target)
  add_dependencies(${target} korvex_catalogs)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KORVEX_CATALOGS})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND embedcatalogs $<TARGET_FILE:${target}> ${KORVEX_CATALOG_DIR} ${KORVEX_CATALOG_PATHS}
    COMMENT "Embedding the German catalogs in ${target}"
    VERBATIM)
endfunction()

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
