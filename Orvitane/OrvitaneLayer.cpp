// The launcher application's library; its classes live beside this file.
