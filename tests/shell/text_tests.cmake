tovrik_add_test(NAME text_test SOURCES text_test.cpp LIBS tovrik_text)
tovrik_add_test(NAME files_test SOURCES files_test.cpp LIBS tovrik_text)
