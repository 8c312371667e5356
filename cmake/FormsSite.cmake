# The static site of the browser build: where its files go, and the functions that put them
# there. The site itself is made in web/, the test programs' pages in tests/e2e/web; included
# here, at the top level, so that both see the same.
#
# <build>/site: the list of programs, a page per program with its .js and .wasm, the backend's
# script and stylesheet, the page's own, and the icons drawn from each program's MAINICON.xpm.
# <build>/site-tests, beside it: the test programs' pages.
include(FormsIcons)
set(FORMS_SITE ${CMAKE_BINARY_DIR}/site)
set(FORMS_SITE_TESTS ${CMAKE_BINARY_DIR}/site-tests)
set(FORMS_SITE_PAGE ${PROJECT_SOURCE_DIR}/web/program.html.in)
# Drawing a program's first frame into its page takes node and Chromium (the tests' browser).
set(FORMS_SITE_PRERENDER ${PROJECT_SOURCE_DIR}/web/prerender.js)
find_program(FORMS_NODE NAMES node nodejs REQUIRED)
find_program(FORMS_CHROMIUM NAMES chromium chromium-browser HINTS /usr/lib/chromium REQUIRED
             DOC "Chromium, which draws each program's first frame into its page")

# The page's scripts go into the site without their comments and with short local names
# (terser, Debian's): that took 4.2 KB off the bytes of a program's page (gzip -9).
# The same for each program's loader, which Emscripten leaves with its own long names when its
# closure pass is off (Debian's closure compiler is far older than the one it needs): 2.8 KB off
# Tumbrik's page.
find_program(FORMS_TERSER NAMES terser REQUIRED DOC "terser, which shrinks the page's scripts")
# The stylesheets go in without their comments and spaces (clean-css, Debian's, at its first
# level only, which rewrites each rule on its own and moves or merges none): 2.1 KB off a page.
find_program(FORMS_CLEANCSS NAMES cleancss REQUIRED DOC "clean-css, which shrinks the site's stylesheets")

# Every file of the site, for the target of the folder that makes them (forms_site_target).
function(forms_site_output)
  set_property(DIRECTORY APPEND PROPERTY FORMS_SITE_OUTPUTS ${ARGN})
endfunction()
function(forms_site_target name)
  get_property(outputs DIRECTORY PROPERTY FORMS_SITE_OUTPUTS)
  add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()

# forms_site_copy(<source> <destination>): a file of the site, copied again whenever it changes.
function(forms_site_copy source destination)
  add_custom_command(OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${destination}
    DEPENDS ${source} VERBATIM)
  forms_site_output(${destination})
endfunction()

# forms_site_script(<source> <destination>): a script of the site, shrunk by terser.
function(forms_site_script source destination)
  add_custom_command(OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${FORMS_TERSER} ${source} --compress --mangle --output ${destination}
    DEPENDS ${source} VERBATIM)
  forms_site_output(${destination})
endfunction()

# forms_site_style(<source> <destination>): a stylesheet of the site, shrunk by clean-css.
function(forms_site_style source destination)
  add_custom_command(OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${FORMS_CLEANCSS} -O1 -o ${destination} ${source}
    DEPENDS ${source} VERBATIM)
  forms_site_output(${destination})
endfunction()

# forms_site_bundle(<destination> <sources>...): scripts joined into one for the site, in their
# order and inside one function (their names shared, none of them global), shrunk by terser.
function(forms_site_bundle destination)
  add_custom_command(OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${FORMS_TERSER} ${ARGN} --enclose --compress --mangle --output ${destination}
    DEPENDS ${ARGN} VERBATIM)
  forms_site_output(${destination})
endfunction()

# forms_site_program(<target> <folder> <root> [ICON <MAINICON.xpm>] [PRERENDER]): the program's
# page in folder, its .js and .wasm in folder/js, and its icons (32 pixels for the list, 16 for
# title bars). PRERENDER draws the program's first frame into the page (web/prerender.js): the
# program runs in headless Chromium on the site as built, and the page carries the windows it
# showed (their styles in folder/css/<target>.css), for the program to take over when it starts.
function(forms_site_program target folder root)
  cmake_parse_arguments(PARSE_ARGV 3 SITE "PRERENDER" "ICON" "")
  set(PROGRAM ${target})
  set(ROOT ${root})
  set(ICON "")
  set(ICON_LINK "")
  if(SITE_ICON)
    foreach(size 16 32)
      set(png ${FORMS_SITE}/icons/${target}-${size}.png)
      forms_icon_file(${SITE_ICON} ${png} SIZE ${size} COMMENT "Drawing the ${size}x${size} icon of ${target}")
      forms_site_output(${png})
    endforeach()
    forms_site_copy(${FORMS_SITE}/icons/${target}-32.png ${FORMS_SITE}/icons/${target}.png)
    set(ICON ${root}icons/${target}-16.png)
    set(ICON_LINK "<link rel=\"icon\" href=\"${root}icons/${target}-16.png\">")
  endif()
  set(js ${folder}/js/${target}.js)
  add_custom_command(OUTPUT ${js} ${folder}/js/${target}.wasm
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${FORMS_TERSER} $<TARGET_FILE:${target}> --compress --mangle --output ${js}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE_DIR:${target}>/${target}.wasm ${folder}/js/${target}.wasm
    DEPENDS ${target} VERBATIM)
  forms_site_output(${js} ${folder}/js/${target}.wasm)
  configure_file(${FORMS_SITE_PAGE} ${CMAKE_CURRENT_BINARY_DIR}/${target}.html @ONLY)
  if(NOT SITE_PRERENDER)
    forms_site_copy(${CMAKE_CURRENT_BINARY_DIR}/${target}.html ${folder}/${target}.html)
    return()
  endif()
  # Everything the page loads is in the site before the page is drawn.
  get_property(site_files DIRECTORY PROPERTY FORMS_SITE_OUTPUTS)
  add_custom_command(OUTPUT ${folder}/${target}.html ${folder}/css/${target}.css
    COMMAND ${FORMS_NODE} ${FORMS_SITE_PRERENDER} ${FORMS_CHROMIUM} ${folder}
            ${CMAKE_CURRENT_BINARY_DIR}/${target}.html ${folder}/${target}.html
    DEPENDS ${FORMS_SITE_PRERENDER} ${PROJECT_SOURCE_DIR}/web/hosting.js ${CMAKE_CURRENT_BINARY_DIR}/${target}.html ${site_files}
    COMMENT "Drawing the first frame of ${target} into its page" VERBATIM)
  forms_site_output(${folder}/${target}.html ${folder}/css/${target}.css)
endfunction()
