# Content and input files with a fault end the game with exit status 2 and a message naming the
# file and the field, like every other content fault; a sound catalogue still starts.
file(REMOVE_RECURSE ${OUT})

# A content folder with scene "S" at the given file, holding `scene`; further files are given as
# name/text pairs.
function(make_content dir scene_file scene)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/project.json "{\"scenes\":[{\"name\":\"S\",\"file\":\"${scene_file}\"}]}")
  file(WRITE ${dir}/${scene_file} "${scene}")
  set(rest ${ARGN})
  while(rest)
    list(POP_FRONT rest name text)
    get_filename_component(parent ${dir}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(WRITE ${dir}/${name} "${text}")
  endwhile()
endfunction()

function(expect_exit what status expected dir)
  execute_process(COMMAND ${EXE} --headless --scene S --seconds 0.1 --content-dir ${dir} --data-dir ${dir}-data ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL status)
    message(FATAL_ERROR "${what}: expected exit ${status}, got ${rc}\n${err}")
  endif()
  if(NOT expected STREQUAL "")
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: expected '${expected}' in:\n${err}")
    endif()
  endif()
endfunction()

set(empty "{\"objects\":[]}")
set(catalogue "{\"type\":\"GameData\",\"LightPlanets\":[\"@data/planets/P\"]}")

make_content(${OUT}/huge scenes/S.json "{\"objects\":[{\"transform\":{\"position\":[1e400,0]}}]}")
expect_exit("number beyond double range" 2 "content/scenes/S.json objects[0].transform.position[0]: number out of range"
            ${OUT}/huge)

make_content(${OUT}/float scenes/S.json
  "{\"objects\":[{\"transform\":{\"position\":[0,-1e39]},\"components\":[{\"type\":\"Rigidbody2D\"},{\"type\":\"BoxCollider2D\"}]}]}")
expect_exit("number beyond float range on a body" 2 "content/scenes/S.json objects[0].transform.position[1]: number out of range"
            ${OUT}/float)

make_content(${OUT}/input scenes/S.json "${empty}"
  in.json "{\"events\":[\n{\"frame\":1,\"hold\":\"Left\",\"frames\":2},\n{\"time\":1e400,\"hold\":\"Left\",\"seconds\":1}]}")
expect_exit("input number beyond double range" 2 "in.json:3 events[1].time: number out of range"
            ${OUT}/input --input ${OUT}/input/in.json)

make_content(${OUT}/sound scenes/S.json
  "{\"objects\":[{\"components\":[{\"type\":\"AudioSource\",\"Clip\":\"sounds/bad.json\"}]}]}"
  sounds/bad.json "{\"duration\":\"long\"}")
expect_exit("bad sound description" 2 "content/scenes/S.json objects[0].components[0].Clip: sound description content/sounds/bad.json duration: expected a number"
            ${OUT}/sound)

string(REPEAT "x" 4000000 long)
make_content(${OUT}/table scenes/S.json
  "{\"objects\":[{\"components\":[{\"type\":\"LocalizationManager\",\"LocalizationFiles\":[\"localization/t.csv\"]}]}]}"
  localization/t.csv "menu.play,Play,Играть\n\"${long}\n")
expect_exit("damaged localization table" 2 "localization/t.csv line 2: cannot split the line" ${OUT}/table)

make_content(${OUT}/missing scenes/levels/S.json "${empty}" data/GameData.json "${catalogue}"
  data/planets/P.json "{\"type\":\"PlanetData\",\"PlanetId\":\"p\",\"Levels\":[{\"LevelId\":\"a\",\"SceneName\":\"S\"},{\"LevelId\":\"b\",\"SceneName\":\"Gone\"}]}")
expect_exit("catalogue level without a scene" 2 "content/data/planets/P.json Levels[1].SceneName: no scene named \"Gone\""
            ${OUT}/missing)

make_content(${OUT}/unlisted scenes/levels/S.json "${empty}" data/GameData.json "${catalogue}"
  data/planets/P.json "{\"type\":\"PlanetData\",\"PlanetId\":\"p\",\"Levels\":[]}")
expect_exit("level scene in no planet" 2 "content/project.json scenes[0]: the level scene \"S\" is in no planet's Levels"
            ${OUT}/unlisted)

make_content(${OUT}/catalogue_number scenes/levels/S.json "${empty}" data/GameData.json "${catalogue}"
  data/planets/P.json "{\"type\":\"PlanetData\",\"PlanetId\":\"p\",\"RequestLightStars\":-1e400,\"Levels\":[{\"LevelId\":\"a\",\"SceneName\":\"S\"}]}")
expect_exit("catalogue number beyond double range" 2 "content/data/planets/P.json RequestLightStars: number out of range"
            ${OUT}/catalogue_number)

make_content(${OUT}/sound_catalogue scenes/levels/S.json "${empty}" data/GameData.json "${catalogue}"
  data/planets/P.json "{\"type\":\"PlanetData\",\"PlanetId\":\"p\",\"Levels\":[{\"LevelId\":\"a\",\"SceneName\":\"S\"}]}")
expect_exit("a sound catalogue" 0 "" ${OUT}/sound_catalogue)
