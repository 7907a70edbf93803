-- pellux-lsp for pellux buffers in Neovim 0.7.2 and later: one client,
-- started with the first pellux buffer, attached to every one after.
local M = {}

function M.setup(options)
  options = options or {}
  local command = options.cmd or { 'pellux-lsp' }
  local client_id = nil
  vim.api.nvim_create_autocmd('FileType', {
    pattern = 'pellux',
    callback = function(args)
      if client_id == nil or vim.lsp.get_client_by_id(client_id) == nil then
        client_id = vim.lsp.start_client({
          name = 'pellux',
          cmd = command,
          root_dir = vim.fn.getcwd(),
        })
      end
      if client_id ~= nil then
        vim.lsp.buf_attach_client(args.buf, client_id)
      end
    end,
  })
end

return M
