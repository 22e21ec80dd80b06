# builders tests
