// launcher library
