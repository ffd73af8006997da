# Fails when a file of the program includes a folder that its own folder may not use.
#   SOURCE_DIR  the source tree
#   LAYERS      entries "folder used-folder..." separated by "|", from CMakeLists.txt
#   STAMP       written when every include is allowed
# res/ (resource identifiers) may be included from anywhere; folders that are no layer
# (tests, program, bench, installer) from nowhere.
set(forbidden_everywhere tests program bench installer)
set(layer_folders)
string(REPLACE "|" ";" LAYERS "${LAYERS}")
foreach(entry IN LISTS LAYERS)
    string(REPLACE " " ";" folders "${entry}")
    list(GET folders 0 folder)
    list(APPEND layer_folders ${folder})
    set(allowed_${folder} ${folders} res)
endforeach()

set(faults)
foreach(folder IN LISTS layer_folders)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    foreach(file IN LISTS files)
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\"<>/]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\"<>]+)[\">].*$" "\\1" included "${line}")
            string(REGEX REPLACE "/.*$" "" top "${included}")
            list(FIND allowed_${folder} ${top} allowed)
            list(FIND layer_folders ${top} is_layer)
            list(FIND forbidden_everywhere ${top} is_forbidden)
            if(allowed EQUAL -1 AND (NOT is_layer EQUAL -1 OR NOT is_forbidden EQUAL -1))
                list(JOIN allowed_${folder} ", " uses)
                list(APPEND faults "${file} includes ${included}: ${folder}/ may use ${uses}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "An include crosses the layers the wrong way:\n  ${text}")
endif()
file(TOUCH ${STAMP})
