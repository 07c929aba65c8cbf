# The browser build: lanepop.html, one page holding the game's WebAssembly and its script, made
# by Debian's Emscripten from the same sources; site/, the page for a site that serves more than
# one file, with its WebAssembly beside it; the zips for game sites; the unit suite under Node.
#
# The game's loops sleep (Present, Delay): Asyncify lets them hand control back to the browser
# and go on where they were. The page is one file: the WebAssembly is inside it, so that it plays
# from a disk (file://) as from a server. Each run of the program is a fresh instance of the
# module, made by the page's script (platform/web/shell.html), which gives it its arguments.
set(WEB ${PROJECT_SOURCE_DIR}/platform/web)
set(LANEPOP_PAGE ${PROJECT_BINARY_DIR}/lanepop.html)
set(LANEPOP_SITE ${PROJECT_BINARY_DIR}/site)
set(LANEPOP_BOARD_PAGE ${PROJECT_BINARY_DIR}/board)
set_target_properties(lanepop PROPERTIES SUFFIX .js)
target_link_options(lanepop PRIVATE
    -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=Lanepop
    -sEXPORTED_RUNTIME_METHODS=[FS]
    -sEXPORTED_FUNCTIONS=[_main,_lanepop_close,_lanepop_control,_lanepop_save_session]
    # SDL's scripts call these, which SDL 2.32 names through a macro Emscripten 3.1.6 lacks.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB}/library-functions.json
    --pre-js ${WEB}/pre.js)
# The page's own script: page.mjs and the modules it imports, with the program's headers whose
# constants it shares.
set(WEB_MODULES ${WEB}/page.mjs ${WEB}/arrange.mjs ${WEB}/board.mjs ${WEB}/errors.mjs ${WEB}/fullscreen.mjs
    ${WEB}/keyboard.mjs ${WEB}/layout.mjs ${WEB}/runs.mjs ${WEB}/screen.mjs ${WEB}/touch.mjs
    ${WEB}/page.h ${PROJECT_SOURCE_DIR}/platform/input/keys.h)
set(WEB_ICON ${PROJECT_BINARY_DIR}/assets/icons/lanepop-32.png)
set_property(TARGET lanepop APPEND PROPERTY LINK_DEPENDS ${WEB}/pre.js ${WEB}/shell.html
    ${PROJECT_SOURCE_DIR}/tools/make-page.mjs ${WEB_MODULES})
add_dependencies(lanepop icons)
add_custom_command(TARGET lanepop POST_BUILD
    COMMAND node ${PROJECT_SOURCE_DIR}/tools/make-page.mjs ${WEB}/shell.html ${WEB}/page.mjs
        $<TARGET_FILE:lanepop>
        ${PROJECT_BINARY_DIR}/lanepop.wasm ${WEB_ICON} ${LANEPOP_PAGE} ${LANEPOP_SITE}
        ${LANEPOP_BOARD_PAGE} ${PROJECT_BINARY_DIR}/assets/icons/lanepop-256.png
    COMMENT "Making lanepop.html, site/ for sites that serve more than one file, board/ for a scoreboard"
    VERBATIM)

# What a game site takes: index.html (the same page) and README.txt, in a zip that is the same
# bytes for the same sources; and the page of a site with its WebAssembly, in another (make
# web-package).
configure_file(${WEB}/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY)
add_custom_target(web-package
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-package.sh ${LANEPOP_PAGE} ${LANEPOP_SITE}
        ${PROJECT_VERSION} ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}
    DEPENDS lanepop
    COMMENT "Packing lanepop.html for game sites"
    VERBATIM)
