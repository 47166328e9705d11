# The message tables are generated from one text file per language (model/messages/*.txt)
# by a small host tool, so the texts stay readable and editable and the build refuses
# malformed entries.
set(OKF_MESSAGE_FILES
  ${CMAKE_SOURCE_DIR}/model/messages/ar.txt
  ${CMAKE_SOURCE_DIR}/model/messages/en.txt
  ${CMAKE_SOURCE_DIR}/model/messages/fr.txt
  ${CMAKE_SOURCE_DIR}/model/messages/es.txt)
set(OKF_MESSAGE_TABLES ${CMAKE_BINARY_DIR}/generated/message_tables.cpp)

add_executable(messages_generator
  ${CMAKE_SOURCE_DIR}/cmake/messages_generator.cpp
  ${CMAKE_SOURCE_DIR}/model/text.cpp)
target_include_directories(messages_generator PRIVATE ${CMAKE_SOURCE_DIR})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${OKF_MESSAGE_TABLES}
  COMMAND messages_generator ${OKF_MESSAGE_TABLES} ${OKF_MESSAGE_FILES}
  DEPENDS messages_generator ${OKF_MESSAGE_FILES}
  COMMENT "Generating the message tables"
  VERBATIM)
target_sources(kernel PRIVATE ${OKF_MESSAGE_TABLES})

# The generator's refusals, checked on small files of their own.
set(OKF_MESSAGE_CASES ${CMAKE_SOURCE_DIR}/tests/model/messages_cases)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/messages_cases)
# Each case names a bad file and the error (a regular expression) the generator must give.
set(OKF_MESSAGE_REFUSALS
  duplicate "duplicate.txt:3: error: duplicate message number 1 "
  out_of_range "out_of_range.txt:2: error: message number 1400 is outside 0-1399"
  conversion "conversion.txt:1: error: the text holds the printf conversion .%d..*not generated: 6 error"
  escape "escape.txt:1: error: unknown escape .q")
while(OKF_MESSAGE_REFUSALS)
  list(POP_FRONT OKF_MESSAGE_REFUSALS case expected)
  add_test(NAME messages_generator_refuses_${case}
    COMMAND messages_generator ${CMAKE_CURRENT_BINARY_DIR}/messages_cases/refused_${case}.cpp
            ${OKF_MESSAGE_CASES}/good.txt ${OKF_MESSAGE_CASES}/${case}.txt
            ${OKF_MESSAGE_CASES}/good.txt ${OKF_MESSAGE_CASES}/good.txt)
  set_tests_properties(messages_generator_refuses_${case} PROPERTIES
    PASS_REGULAR_EXPRESSION "${expected}" LABELS kernel)
endwhile()
add_test(NAME messages_generator_accepts_plain_percent
  COMMAND messages_generator ${CMAKE_CURRENT_BINARY_DIR}/messages_cases/accepted_good.cpp
          ${OKF_MESSAGE_CASES}/good.txt ${OKF_MESSAGE_CASES}/good.txt
          ${OKF_MESSAGE_CASES}/good.txt ${OKF_MESSAGE_CASES}/good.txt)
set_tests_properties(messages_generator_accepts_plain_percent PROPERTIES LABELS kernel)
